// Giving a new copy what the source has besides its contents: extended
// attributes (the stored DOS bits among them), owner and group, the
// permission bits, and the access and modification times, in that order:
// a user may set attributes only while the copy is still writable, a
// change of owner clears the set-user-ID bit, and every other change would
// touch the times.
//
// New entries are made with owner-only permissions; the source's bits
// come last, when the copy is complete. Owner and group are kept when
// wex runs as root; anyone else keeps the group where the system lets
// them, and the set-user-ID and set-group-ID bits go when the owner or
// group could not be kept.
#pragma once

#include "fileops/entry_status.h"

namespace fileops {

// The permission bits new files and directories are made with, before the
// copy is complete.
constexpr mode_t kNewEntryMode = 0700;

// A copy open as fd (a file or a directory), its source open as source_fd.
// 0, or the errno of the step that failed.
int copy_metadata(int fd, int source_fd, const EntryStatus& source);

// An entry that cannot be opened without effects (a link, a fifo, a socket,
// a device), by name in dir_fd: owner, permission bits (not for a link)
// and times.
int copy_metadata_by_name(int dir_fd, const char* name, const EntryStatus& source);

}  // namespace fileops
