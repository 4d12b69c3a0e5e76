/*
 * Reads a status with statx and converts it to an EntryStatus. The public readers differ only in
 * the descriptor, name and flags they pass to read(), which leaves the caller's status unchanged
 * on failure.
 */
#include "fileops/entry_status.h"

#include <fcntl.h>
#include <sys/sysmacros.h>

#include <cerrno>

namespace fileops {

namespace {

constexpr unsigned kWanted = STATX_BASIC_STATS | STATX_MNT_ID;

timespec to_timespec(const struct statx_timestamp& t) {
    return timespec{static_cast<time_t>(t.tv_sec), static_cast<long>(t.tv_nsec)};
}

void fill(const struct statx& x, EntryStatus& status) {
    status.mode = x.stx_mode;
    status.id = FileId{makedev(x.stx_dev_major, x.stx_dev_minor), static_cast<ino_t>(x.stx_ino)};
    status.links = x.stx_nlink;
    status.owner = x.stx_uid;
    status.group = x.stx_gid;
    status.special_device = makedev(x.stx_rdev_major, x.stx_rdev_minor);
    status.size = static_cast<off_t>(x.stx_size);
    status.blocks = static_cast<blkcnt_t>(x.stx_blocks);
    status.accessed = to_timespec(x.stx_atime);
    status.modified = to_timespec(x.stx_mtime);
    // The mask tells which fields were really filled in; a missing mount id becomes 0, which
    // same_mount() takes as unknown.
    status.mount_id = (x.stx_mask & STATX_MNT_ID) ? x.stx_mnt_id : 0;
}

bool read(int dir_fd, const char* name, int flags, EntryStatus& status) {
    struct statx x {};
    if (statx(dir_fd, name, flags | AT_STATX_SYNC_AS_STAT, kWanted, &x) != 0) return false;
    fill(x, status);
    return true;
}

}  // namespace

bool EntryStatus::same_mount(const EntryStatus& other) const {
    if (id.device != other.id.device) return false;
    // An unknown id on either side leaves the decision to the device alone. On one device, ids 31
    // and 0 count as the same mount, 31 and 32 do not.
    return mount_id == 0 || other.mount_id == 0 || mount_id == other.mount_id;
}

bool read_status(int dir_fd, const char* name, EntryStatus& status) {
    return read(dir_fd, name, AT_SYMLINK_NOFOLLOW, status);
}

bool read_status(int fd, EntryStatus& status) { return read(fd, "", AT_EMPTY_PATH, status); }

bool read_status_following(const char* path, EntryStatus& status) { return read(AT_FDCWD, path, 0, status); }

}  // namespace fileops
