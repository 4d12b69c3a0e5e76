/*
 * Keeps directory paths in a fixed table and deletes the trees below them when run_signal_cleanup
 * is called. Paths are copied in at registration, so the cleanup itself works with system calls
 * and stack buffers and allocates nothing. remove_tree_signal_safe and remove_entries call each
 * other to go down into subdirectories, each level working relative to an open directory
 * descriptor.
 */
#include "util/signal_cleanup.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>

namespace util {

namespace {

struct Slot {
    volatile sig_atomic_t used = 0;
    char path[PATH_MAX] = {};
};

Slot slots[kCleanupSlots];

constexpr int kDirectoryOpen = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

bool is_dot_or_dot_dot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// One pass over the directory; true when it removed anything (the
// directory changed under the reading, so another pass follows).
bool remove_entries(int dir_fd, int depth) {
    alignas(8) char block[4096];
    bool removed = false;
    // Passes share one descriptor and its offset, so each must start again from the beginning.
    lseek(dir_fd, 0, SEEK_SET);
    for (;;) {
        long got = syscall(SYS_getdents64, dir_fd, block, sizeof block);
        if (got <= 0) return removed;
        for (long at = 0; at < got;) {
            auto* entry = reinterpret_cast<dirent64*>(block + at);
            // Advanced before the checks, so that every continue below still moves to the next
            // record.
            at += entry->d_reclen;
            const char* name = entry->d_name;
            if (is_dot_or_dot_dot(name)) continue;
            if (unlinkat(dir_fd, name, 0) == 0) {
                removed = true;
                continue;
            }
            // The plain unlink failed, so this may be a directory. Below the depth limit it is
            // opened without following links; at the limit it stays.
            int child = depth < kCleanupDepth ? openat(dir_fd, name, kDirectoryOpen) : -1;
            if (child < 0) continue;
            // The call closes child, so it must not be used or closed again here.
            remove_tree_signal_safe(child, depth + 1);
            if (unlinkat(dir_fd, name, AT_REMOVEDIR) == 0) removed = true;
        }
    }
}

}  // namespace

void remove_tree_signal_safe(int dir_fd, int depth) {
    // Read-only directories extracted from an archive must let go of their
    // entries too.
    fchmod(dir_fd, S_IRWXU);
    for (int pass = 0; pass < 4 && remove_entries(dir_fd, depth); ++pass) {
    }
    close(dir_fd);
}

bool register_signal_cleanup(const std::string& path) {
    if (path.empty() || path.size() >= PATH_MAX) return false;
    for (Slot& slot : slots) {
        if (slot.used) continue;
        std::memcpy(slot.path, path.c_str(), path.size() + 1);
        // Set after the copy, because a cleanup run in between must skip a half-written path.
        slot.used = 1;
        return true;
    }
    return false;
}

void unregister_signal_cleanup(const std::string& path) {
    for (Slot& slot : slots)
        if (slot.used && path == slot.path) slot.used = 0;
}

void run_signal_cleanup() {
    for (Slot& slot : slots) {
        if (!slot.used) continue;
        int fd = open(slot.path, kDirectoryOpen);
        if (fd >= 0) remove_tree_signal_safe(fd, 0);
        // Succeeds only once the directory is empty; the slot is released either way.
        rmdir(slot.path);
        slot.used = 0;
    }
}

}  // namespace util
