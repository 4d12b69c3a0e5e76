// The status of one directory entry as the operations need it, read with
// statx so that the mount an entry belongs to is known too: a directory of
// another mount (a bind mount of the same file system has the same device
// number) is never entered.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

#include <cstdint>

namespace fileops {

// What names a file whatever path leads to it.
struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileId&) const = default;
};

struct EntryStatus {
    mode_t mode = 0;
    FileId id;
    nlink_t links = 0;
    uid_t owner = 0;
    gid_t group = 0;
    dev_t special_device = 0;  // of a device node
    off_t size = 0;
    blkcnt_t blocks = 0;       // 512-byte units allocated
    timespec accessed{};
    timespec modified{};
    std::uint64_t mount_id = 0;  // 0 when the kernel does not tell

    bool is_directory() const { return S_ISDIR(mode); }
    bool is_regular() const { return S_ISREG(mode); }
    bool is_link() const { return S_ISLNK(mode); }
    // Same mount as other, as far as the kernel says.
    bool same_mount(const EntryStatus& other) const;
};

// The entry name of directory dir_fd (AT_FDCWD with a path), never
// following a final symbolic link. False with errno set on failure.
bool read_status(int dir_fd, const char* name, EntryStatus& status);
// The file an open descriptor refers to.
bool read_status(int fd, EntryStatus& status);
// What a path names, following links (a destination the user gave).
bool read_status_following(const char* path, EntryStatus& status);

}  // namespace fileops
