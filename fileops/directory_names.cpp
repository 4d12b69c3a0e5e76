/*
 * Reads a directory through raw getdents64 blocks: an outer loop fetches them, an inner one steps
 * from record to record by length.
 */
#include "fileops/directory_names.h"

#include <dirent.h>

#include <cerrno>
#include <cstring>

namespace fileops {

namespace {

constexpr std::size_t kReadBlock = 32768;

bool is_dot_or_dot_dot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

}  // namespace

bool DirectoryNames::read(int fd) {
    text_.clear();
    entries_.clear();
    alignas(dirent64) char block[kReadBlock];
    for (;;) {
        ssize_t got = getdents64(fd, block, sizeof block);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (got == 0) return true;
        for (ssize_t at = 0; at < got;) {
            auto* entry = reinterpret_cast<dirent64*>(block + at);
            at += entry->d_reclen;
            if (is_dot_or_dot_dot(entry->d_name)) continue;
            // The offset is taken before the name is appended, and outlives a reallocation of the
            // text. Names "a" and "bc" get 0 and 2, the NUL included.
            entries_.push_back(Entry{text_.size(), entry->d_type});
            text_.append(entry->d_name, std::strlen(entry->d_name) + 1);
        }
    }
}

}  // namespace fileops
