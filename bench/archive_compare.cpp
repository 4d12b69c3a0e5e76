// Entering an archive against the archiver's own listing, in CPU time.
//
// For a ZIP (made on a DOS host, code page 932 names, listed by 7z) and an
// LZH (level 2 headers, listed by bsdtar) of n members each, in turns:
// - the archiver alone: its listing command run as wex runs it, output read
//   through the pipe; the child's CPU time;
// - entering: what wex does to enter the archive (the listing read, parsed
//   and sorted, the temporary directory made, the panel of the top level
//   built, everything removed again); wex's and the child's CPU time.
// The medians and their ratio are printed; the goal is a ratio of at most
// 1.5. Members lie in one directory, so the top-level panel holds all of
// them: the most work for wex per member.
//
// usage: archive_compare [members (20000)] [rounds (7)]
// The archives are made once under $WEX_BENCH_DIRS (default
// /tmp/wex-panels-bench).
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "bench/bench_tree.h"
#include "panels/archive_directory.h"
#include "panels/archive_listing.h"
#include "panels/archiver.h"
#include "panels/archiver_process.h"
#include "tests/support/archive_writers.h"
#include "util/dbcs.h"
#include "util/encoding.h"

namespace {

using archivetests::Member;

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

// CPU time (user and system) of this process and of its waited-for
// children so far.
double cpu_time(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The archive for n members, made when it does not exist yet.
std::string archive(const std::string& name, int n, bool zip) {
    std::string path = benchtree::bench_root() + "/" + name;
    struct stat status {};
    if (stat(path.c_str(), &status) == 0) return path;
    mkdir(benchtree::bench_root().c_str(), 0755);
    const std::string file_name = "\x83\x74\x83\x40\x83\x43\x83\x8B";  // "fairu" in code page 932
    std::vector<Member> members;
    members.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%06d.txt", i);
        members.push_back({file_name + digits, "x"});
    }
    std::time_t when = std::time(nullptr) - 400 * 86400;
    std::string bytes = zip ? archivetests::zip_archive(members, when, 0, "", archivetests::ZipHost::Fat)
                            : archivetests::lzh_archive(members, 2, when, 'M');
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) std::perror(path.c_str());
    if (out) std::fclose(out);
    return path;
}

// The archiver's listing alone; the child's CPU time.
double archiver_alone(const std::string& path) {
    panels::ArchiveType type = panels::archive_type(path);
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    double before = cpu_time(RUSAGE_CHILDREN);
    panels::ArchiverRun run =
        panels::run_archiver(panels::list_command(type), fd, true, panels::archiver_locale(type));
    double spent = cpu_time(RUSAGE_CHILDREN) - before;
    close(fd);
    if (run.output.empty()) std::fprintf(stderr, "%s: the archiver printed nothing\n", path.c_str());
    return spent;
}

// Entering and leaving; wex's and the child's CPU time. members: how many
// the top-level panel showed.
double entering(const std::string& path, std::size_t& members) {
    double before = cpu_time(RUSAGE_SELF) + cpu_time(RUSAGE_CHILDREN);
    {
        std::string internal = util::to_internal(path);
        panels::ArchiveListing listing(internal);
        panels::ArchiveDirectory top(internal, &listing);
        members = static_cast<std::size_t>(top.getNumberOfFiles());
    }

    return cpu_time(RUSAGE_SELF) + cpu_time(RUSAGE_CHILDREN) - before;
}

}  // namespace

int main(int argc, char** argv) {
    util::nls_init();
    util::encoding_init();
    int n = argc > 1 ? std::atoi(argv[1]) : 20000;
    int rounds = argc > 2 ? std::atoi(argv[2]) : 7;
    if (n <= 0 || rounds <= 0) {
        std::fprintf(stderr, "usage: archive_compare [members] [rounds]\n");
        return 2;
    }
    std::printf("%-28s %12s %12s %7s %8s\n", "archive", "archiver s", "entering s", "ratio", "shown");
    for (bool zip : {true, false}) {
        std::string name = std::string(zip ? "dos-" : "level2-") + std::to_string(n) + (zip ? ".zip" : ".lzh");
        std::string path = archive(name, n, zip);
        std::vector<double> alone, entered;
        std::size_t shown = 0;
        for (int round = 0; round < rounds; ++round) {
            alone.push_back(archiver_alone(path));
            entered.push_back(entering(path, shown));
        }
        double a = median(alone), e = median(entered);
        std::printf("%-28s %12.3f %12.3f %7.2f %8zu\n", name.c_str(), a, e, e / a, shown);
    }
    return 0;
}
