// Where the system sets limits: a full disk, a tree 3000 levels deep (past
// PATH_MAX) under a limit of 256 descriptors, and another file system
// mounted inside a tree. Each runs in a child process, which may change
// its own limits and mount namespace.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "fileops/unique_fd.h"
#include "tests/fileops/fileops_support.h"

namespace fileopstest {
namespace {

constexpr int kDeep = 3000;
const char* const kLevel = "dd";  // 3000 levels of "dd/" make 9000 bytes, more than PATH_MAX

std::string result_text(const fileops::Summary& summary, const RecordingObserver& observer) {
    return counts(summary) + "\n" + observer.failure_text();
}

// kDeep nested directories below root/deep, with bottom.txt in the last,
// made relative to descriptors (a path would be too long).
bool make_deep_tree(const std::string& root) {
    if (mkdir((root + "/deep").c_str(), 0755) != 0) return false;
    fileops::UniqueFd current(open((root + "/deep").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (int i = 0; i < kDeep; ++i) {
        if (mkdirat(current.get(), kLevel, 0755) != 0) return false;
        current.reset(openat(current.get(), kLevel, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!current.valid()) return false;
    }
    fileops::UniqueFd file(openat(current.get(), "bottom.txt", O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    return write(file.get(), "bottom\n", 7) == 7;
}

// "LEVELS CONTENTS" of a deep tree: how far the levels go, and what the
// bottom file holds.
std::string deep_shape(const std::string& top) {
    fileops::UniqueFd current(open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!current.valid()) return "missing";
    int levels = 0;
    for (;;) {
        fileops::UniqueFd next(openat(current.get(), kLevel, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.valid()) break;
        current = std::move(next);
        ++levels;
    }
    char text[16] = {};
    fileops::UniqueFd file(openat(current.get(), "bottom.txt", O_RDONLY | O_CLOEXEC));
    ssize_t got = file.valid() ? read(file.get(), text, sizeof text - 1) : -1;
    return std::to_string(levels) + " " + (got > 0 ? std::string(text, static_cast<std::size_t>(got)) : "none");
}

bool limit_descriptors(rlim_t count) {
    rlimit limit{count, count};
    return setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

// Two private tmpfs of the child's own: removing thousands of directories
// from a disk can take seconds of waiting. Where no mount can be made, the
// build tree and /dev/shm serve.
bool two_file_systems(const std::string& a, const std::string& b) {
    return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount("tmpfs", a.c_str(), "tmpfs", 0, "size=64m") == 0 && mount("tmpfs", b.c_str(), "tmpfs", 0, "size=64m") == 0;
}

TEST(DeepTree, CopiesMovesAndDeletesPastPathMaxWith256Descriptors) {
    ScratchDir scratch(build_scratch_base());
    std::string here = scratch.at("here");
    std::string there = scratch.at("there");
    ASSERT_EQ(mkdir(here.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(there.c_str(), 0755), 0);
    std::string got = run_in_child([&] {
        std::string other = there;
        if (!two_file_systems(here, there)) {
            std::string base = other_file_system_base();
            if (base.empty()) return std::string("no second file system");
            other = base + "/wex-deep-" + std::to_string(getpid());
            mkdir(other.c_str(), 0755);
        }
        if (!make_deep_tree(here)) return std::string("no deep tree");
        if (!limit_descriptors(256)) return std::string("no descriptor limit");
        RecordingObserver observer;
        observer.answers = {fileops::Decision::Yes};
        std::string out = "copy " + result_text(fileops::copy_entries({here + "/deep"}, here + "/copy", observer),
                                                observer);
        out += "copy " + deep_shape(here + "/copy") + "source " + deep_shape(here + "/deep");
        out += "move " + result_text(fileops::move_entries({here + "/copy"}, other, observer), observer);
        out += "moved " + deep_shape(other + "/copy") + "source " + deep_shape(here + "/copy") + "\n";
        out += "delete " + result_text(fileops::delete_entries({other + "/copy", here + "/deep"}, observer), observer);
        out += "left " + deep_shape(other + "/copy") + " " + deep_shape(here + "/deep") + "\n";
        if (other != there) rmdir(other.c_str());
        return out;
    });
    EXPECT_EQ(got,
              "copy 1 0 0\n"
              "copy 3000 bottom\n"
              "source 3000 bottom\n"
              "move 1 0 0\n"
              "moved 3000 bottom\n"
              "source missing\n"
              "delete 2 0 0\n"
              "left missing missing\n");
}

// A tmpfs of 1 MiB in a mount namespace of the child; where mounting is
// not allowed, a file size limit with SIGXFSZ ignored stands in for it.
std::string full_disk(const std::string& point, bool& mounted) {
    mounted = unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
              mount("tmpfs", point.c_str(), "tmpfs", 0, "size=1m,mode=0777") == 0;
    if (mounted) return "No space left on device";
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{1 << 20, 1 << 20};
    setrlimit(RLIMIT_FSIZE, &limit);
    return "File too large";
}

TEST(FullDisk, AFailedWriteLeavesNoPartialFileAndKeepsAMovesSource) {
    ScratchDir scratch(build_scratch_base());
    std::string big = scratch.at("big.bin");
    std::string data(3 << 20, '\0');
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 131 + i / 4099);
    FILE* file = std::fopen(big.c_str(), "w");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(data.data(), 1, data.size(), file), data.size());
    std::fclose(file);
    std::string full = scratch.at("full");
    ASSERT_EQ(mkdir(full.c_str(), 0777), 0);
    std::string got = run_in_child([&] {
        bool mounted = false;
        std::string cause = full_disk(full, mounted);
        RecordingObserver observer;
        std::string out = result_text(fileops::copy_entries({big}, full, observer), observer);
        observer.failures.clear();
        out += result_text(fileops::move_entries({big}, full, observer), observer);
        out += "left: " + describe_tree(full) + "|";
        std::string expected = "0 0 1\n" + full + "/big.bin: " + cause + "\n";
        // The move reports the same write failure, and that it kept its source.
        std::string expected_move =
            "0 0 1\n" + big + ": kept, since not all of it could be moved\n" + full + "/big.bin: " + cause + "\n";
        return std::string(mounted ? "tmpfs" : "RLIMIT_FSIZE") + (out == expected + expected_move + "left: |"
                                                                       ? " as expected"
                                                                       : "\n" + out);
    });
    if (got.starts_with("RLIMIT_FSIZE")) std::printf("no tmpfs could be mounted: a file size limit stood in\n");
    EXPECT_TRUE(got.ends_with(" as expected")) << got;
    EXPECT_EQ(contents(big).size(), data.size()) << "the move's source stays";
}

TEST(MountInsideTree, IsReportedAndNeitherCopiedNorEmptied) {
    ScratchDir scratch(build_scratch_base());
    build_fixture(scratch.path());
    std::string point = scratch.at("src/mnt");
    ASSERT_EQ(mkdir(point.c_str(), 0755), 0);
    std::string got = run_in_child([&] {
        // A bind mount of the same file system: the same device number,
        // another mount.
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount(scratch.at("outside").c_str(), point.c_str(), nullptr, MS_BIND, nullptr) != 0)
            return std::string("no mount");
        RecordingObserver observer;
        observer.answers = {fileops::Decision::Yes};
        std::string out = "copy " + result_text(fileops::copy_entries({scratch.at("src")}, scratch.at("copy"),
                                                                      observer), observer);
        out += "copied mnt: " + describe(scratch.at("copy/mnt")) + "\n";
        observer.failures.clear();
        out += "delete " + result_text(fileops::delete_entries({scratch.at("src")}, observer), observer);
        return out;
    });
    if (got == "no mount") GTEST_SKIP() << "no mount namespace can be made here";
    std::string cause = ": another file system is mounted there (not crossed)\n";
    EXPECT_EQ(got, "copy 0 0 1\n" + point + cause + "copied mnt: missing\n" + "delete 0 0 1\n" + point + cause);
    EXPECT_EQ(contents(scratch.at("outside/kept.txt")), "kept\n") << "the mounted directory keeps its files";
    EXPECT_TRUE(exists(point)) << "and the directories above it stay";
    EXPECT_FALSE(exists(scratch.at("src/file.txt"))) << "the rest went";
}

}  // namespace
}  // namespace fileopstest
