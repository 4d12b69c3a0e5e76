// Moving an entry, the semantics of mv:
// - within a file system one rename, RENAME_NOREPLACE first, so that an
//   existing target is replaced only after the operation's question (and
//   then by one rename, which replaces a link itself, not its target);
// - a directory onto an existing directory is merged into it entry by
//   entry, and goes once it is empty;
// - across file systems the entry is copied (see entry_copy.h), and the
//   source goes only when everything in it was copied completely: after
//   any failure or skip below it, the whole source stays.
#pragma once

#include "fileops/entry_copy.h"

namespace fileops {

// Failures are reported.
Outcome move_entry(CopyContext& context, const EntryRef& source, const TargetRef& target);

// What a rename that may not replace anything came to.
enum class RenameResult { Done, Skipped, Failed, Merge, OtherFileSystem };

// Renames source to target without replacing anything the user did not
// agree to replace: an existing target is replaced only with the
// operation's yes, and two directories answer Merge.
RenameResult rename_entry(Operation& operation, const EntryRef& source, const TargetRef& target);

}  // namespace fileops
