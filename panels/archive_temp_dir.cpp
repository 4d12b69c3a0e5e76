/*
 * Creates the private extraction directory and opens directories below it without trusting a whole
 * path to the kernel. A path is split by path_components, and open_directory_below then opens each
 * piece relative to the descriptor of the one before. Returned descriptors belong to the caller.
 */
#include "panels/archive_temp_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "util/descriptor.h"

namespace panels {

namespace {

// O_NOFOLLOW guards just the last component of a path, which is why open_directory_below passes
// openat one name at a time.
constexpr int kDirectoryOpen = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::string make_under(std::string base) {
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    std::string pattern = (base == "/" ? std::string() : base) + "/#wexXXXXXX";
    // mkdtemp writes the chosen characters over the X's, so it needs a writable, null-terminated
    // copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    return mkdtemp(buffer.data()) ? std::string(buffer.data()) : std::string();
}

}  // namespace

std::string make_archive_temp_dir() {
    const char* tmpdir = std::getenv("TMPDIR");
    // A relative TMPDIR would give a path that a later change of the
    // current directory makes wrong.
    if (tmpdir && tmpdir[0] == '/') {
        std::string made = make_under(tmpdir);
        if (!made.empty()) return made;
    }
    return make_under("/tmp");
}

std::vector<std::string> path_components(std::string_view path) {
    std::vector<std::string> out;
    std::size_t start = 0;
    // The bound includes size(), so an empty path takes one pass and yields nothing; "a//b/" gives
    // "a" and "b".
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(start, end - start);
        if (!part.empty() && part != ".") out.emplace_back(part);
        start = end + 1;
    }
    return out;
}

int open_directory(const std::string& path) { return open(path.c_str(), kDirectoryOpen); }

int open_directory_below(int root, const std::vector<std::string>& parts, bool create) {
    // Working on a duplicate leaves root open for the caller; with no parts, the duplicate itself
    // is returned.
    util::Descriptor directory(fcntl(root, F_DUPFD_CLOEXEC, 0));
    if (!directory.ok()) return -1;
    for (const std::string& part : parts) {
        if (part == "..") {
            errno = EINVAL;
            return -1;
        }
        int next = openat(directory.get(), part.c_str(), kDirectoryOpen);
        if (next < 0 && errno == ENOENT && create && mkdirat(directory.get(), part.c_str(), 0700) == 0)
            next = openat(directory.get(), part.c_str(), kDirectoryOpen);
        if (next < 0) return -1;
        directory.reset(next);
    }
    return directory.release();
}

}  // namespace panels
