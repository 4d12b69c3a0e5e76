/*
 * Walks a path from the root or the working directory, trying mkdirat on each component and then
 * entering it, with one descriptor open on the directory reached so far. Nothing is looked up
 * beforehand: EEXIST simply means go on. The text of the path is rebuilt alongside, only for the
 * result.
 */
#include "fileops/make_directories.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "fileops/unique_fd.h"

namespace fileops {

namespace {

// Existing directories on the way are followed like any path (a link to a
// directory leads on); a directory just made is entered without following.
int enter(UniqueFd& current, const char* name, bool made) {
    int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (made ? O_NOFOLLOW : 0);
    UniqueFd next(openat(current.get(), name, flags));
    if (!next.valid()) return errno;
    current = std::move(next);
    return 0;
}

MadeDirectories failure(int error, const std::string& at, const std::string& first_made) {
    MadeDirectories out;
    out.error = error;
    out.failed_at = at;
    out.first_made = first_made;
    return out;
}

}  // namespace

MadeDirectories make_directories(const std::string& path, mode_t mode) {
    bool absolute = !path.empty() && path[0] == '/';
    UniqueFd current(open(absolute ? "/" : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!current.valid()) return failure(errno, absolute ? "/" : ".", {});
    std::string done = absolute ? "/" : "";
    std::string first_made;
    std::size_t start = 0;
    // After the last component start is one past the size, which ends the loop: "a/b" gives 0, 2,
    // then 4. An empty path passes once, makes nothing and ends as EEXIST.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string name = path.substr(start, end - start);
        start = end + 1;
        if (name.empty() || name == ".") continue;
        if (!done.empty() && done.back() != '/') done += '/';
        done += name;
        // ".." is entered but never made. EEXIST may also mean a file of that name, which enter()
        // then refuses because of O_DIRECTORY.
        bool made = name != ".." && mkdirat(current.get(), name.c_str(), mode) == 0;
        if (!made && name != ".." && errno != EEXIST) return failure(errno, done, first_made);
        // When /a exists, "/a/b/c" leaves "/a/b" here.
        if (made && first_made.empty()) first_made = done;
        if (int error = enter(current, name.c_str(), made)) return failure(error, done, first_made);
    }
    if (first_made.empty()) return failure(EEXIST, done, {});
    MadeDirectories out;
    out.first_made = first_made;
    return out;
}

}  // namespace fileops
