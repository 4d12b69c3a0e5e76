// Deleting an entry, a directory with everything in it: the semantics of
// rm -r --one-file-system. A link is removed itself, never followed; a
// directory of another mount inside the tree is reported and not entered,
// and so stays with everything above it. A directory that the user owns
// but may not read, write or enter is opened up first (owner permissions
// only), so that read-only trees go as the user asked. A directory with
// anything left in it stays; the failure below it is what is reported.
#pragma once

#include "fileops/entry_copy.h"

namespace fileops {

// The entry (status already read) goes; failures are reported.
Outcome delete_entry(Operation& operation, const EntryRef& entry);

}  // namespace fileops
