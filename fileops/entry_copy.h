// Copying one entry of a tree: a file, a link, a fifo, socket or device,
// or a directory (with everything in it, through a TreeWalk).
//
// - A link is copied as a link with the same target, never followed.
// - A fifo, socket or device is made anew (mkfifoat, mknodat: devices only
//   as root), never opened.
// - A regular file is opened before its copy is made, so that an
//   unreadable one leaves nothing behind; a copy cut short is removed.
// - Every new entry is made exclusively under owner-only permissions and
//   gets the source's at the end (see metadata.h); an existing entry it
//   replaces, after the operation's question, is replaced by a rename
//   (see new_entry.h).
// - Directories meeting directories are merged; nothing else replaces a
//   directory or is replaced by one.
// - A directory of another mount than the top one is not entered.
#pragma once

#include <string>

#include "fileops/entry_status.h"
#include "fileops/file_data.h"
#include "fileops/link_memory.h"
#include "fileops/tree_walk.h"

namespace fileops {

class Operation;

// What the copies of one operation share.
struct CopyContext {
    explicit CopyContext(Operation& op) : operation(op) {}
    Operation& operation;
    FastPaths fast_paths;
    LinkMemory links;
};

// An entry by its directory and name, with its status and its path for
// messages.
struct EntryRef {
    int dir_fd;
    const char* name;
    const EntryStatus& status;
    const std::string& path;
};

// Where a copy goes: the directory, its device, the name, the path.
struct TargetRef {
    int dir_fd;
    dev_t device;
    const char* name;
    const std::string& path;
};

// Copies the entry, whatever its kind. Failures are reported.
Outcome copy_entry(CopyContext& context, const EntryRef& source, const TargetRef& target);

}  // namespace fileops
