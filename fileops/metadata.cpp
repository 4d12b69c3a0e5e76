#include "fileops/metadata.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "util/file_copy.h"

namespace fileops {

namespace {

constexpr mode_t kIdBits = S_ISUID | S_ISGID;

// Gives the copy the source's owner and group with change(uid, gid).
// Answers the errno of a failure that counts (root's), and in kept
// whether both are the source's now (else the set-ID bits must go).
template <typename Change>
int keep_owner(const EntryStatus& source, bool& kept, Change change) {
    kept = true;
    if (geteuid() == 0) return change(source.owner, source.group) == 0 ? 0 : errno;
    // An ordinary user cannot give a file away, only to one of their
    // groups: neither is a failure.
    bool group_kept = source.group == getegid() || change(static_cast<uid_t>(-1), source.group) == 0;
    kept = group_kept && source.owner == geteuid();
    return 0;
}

mode_t final_mode(const EntryStatus& source, bool owner_kept) {
    mode_t mode = source.mode & 07777;
    return owner_kept ? mode : mode & ~kIdBits;
}

}  // namespace

int copy_metadata(int fd, int source_fd, const EntryStatus& source) {
    if (!util::copy_extended_attributes(source_fd, fd)) return errno;
    bool kept = false;
    if (int error = keep_owner(source, kept, [fd](uid_t uid, gid_t gid) { return fchown(fd, uid, gid); }))
        return error;
    if (fchmod(fd, final_mode(source, kept)) != 0) return errno;
    const timespec times[2] = {source.accessed, source.modified};
    if (futimens(fd, times) != 0) return errno;
    return 0;
}

int copy_metadata_by_name(int dir_fd, const char* name, const EntryStatus& source) {
    bool kept = false;
    auto change = [dir_fd, name](uid_t uid, gid_t gid) {
        return fchownat(dir_fd, name, uid, gid, AT_SYMLINK_NOFOLLOW);
    };
    if (int error = keep_owner(source, kept, change)) return error;
    // A link has no permission bits of its own; fchmodat would follow it.
    if (!S_ISLNK(source.mode) && fchmodat(dir_fd, name, final_mode(source, kept), 0) != 0) return errno;
    const timespec times[2] = {source.accessed, source.modified};
    if (utimensat(dir_fd, name, times, AT_SYMLINK_NOFOLLOW) != 0) return errno;
    return 0;
}

}  // namespace fileops
