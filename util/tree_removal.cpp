/*
 * Removes a tree depth first: remove_entries unlinks what a directory holds and hands each
 * subdirectory to remove_subtree, which calls it back before removing the emptied directory. Below
 * the top, entries are reached by name relative to the open parent descriptor, and the path
 * strings serve only the reports.
 */
#include "util/tree_removal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace util {

namespace {

constexpr mode_t kOwnerAll = S_IRWXU;

struct DirCloser {
    DIR* dir;
    ~DirCloser() {
        if (dir) closedir(dir);
    }
};

// Gives a directory (never a link: status comes from lstat) the owner
// permissions needed to list and empty it.
void open_up(int parent, const char* name, const struct stat& status) {
    // Only the owner bits are added: 0550 becomes 0750. A failed change is not reported here; it
    // shows when the directory is opened or emptied.
    if ((status.st_mode & kOwnerAll) != kOwnerAll)
        fchmodat(parent, name, (status.st_mode & 07777) | kOwnerAll, 0);
}

void remove_entries(DIR* dir, const std::string& path, const RemovalReport& report);

// Empties and removes the directory name of parent (its status already
// read without following). Failures are reported.
void remove_subtree(int parent, const char* name, const struct stat& status, const std::string& path,
                    const RemovalReport& report) {
    open_up(parent, name, status);
    int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        report(path, errno);
    } else if (DIR* dir = fdopendir(fd)) {
        // closedir also closes fd, so only the branch where fdopendir failed closes it by hand.
        DirCloser closer{dir};
        remove_entries(dir, path, report);
    } else {
        report(path, errno);
        close(fd);
    }
    // Tried even after a failed open, since an empty directory can be removed without being read.
    // One directory can therefore be reported twice.
    if (unlinkat(parent, name, AT_REMOVEDIR) != 0) report(path, errno);
}

void remove_entries(DIR* dir, const std::string& path, const RemovalReport& report) {
    int fd = dirfd(dir);
    errno = 0;
    while (dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        std::string child = path + "/" + name;
        struct stat status {};
        if (fstatat(fd, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
            report(child, errno);
        } else if (S_ISDIR(status.st_mode)) {
            remove_subtree(fd, name, status, child, report);
        } else if (unlinkat(fd, name, 0) != 0) {
            report(child, errno);
        }
        // readdir returns null both at the end and on error, and only errno tells them apart, so
        // what the calls above left in it is cleared.
        errno = 0;
    }
    if (errno != 0) report(path, errno);
}

}  // namespace

TreeRemoval remove_tree(const std::string& path, const RemovalReport& report) {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return TreeRemoval::NotADirectory;
    open_up(AT_FDCWD, path.c_str(), status);
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // The path can change after lstat; these errors mean that no directory is there now.
        if (errno == ENOTDIR || errno == ELOOP || errno == ENOENT) return TreeRemoval::NotADirectory;
        report(path, errno);
        return TreeRemoval::Failed;
    }
    DIR* dir = fdopendir(fd);
    if (!dir) {
        report(path, errno);
        close(fd);
        return TreeRemoval::Failed;
    }
    {
        DirCloser closer{dir};
        remove_entries(dir, path, report);
    }
    if (rmdir(path.c_str()) != 0) {
        report(path, errno);
        return TreeRemoval::Failed;
    }
    return TreeRemoval::Removed;
}

}  // namespace util
