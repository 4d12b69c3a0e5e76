// Copying a directory with everything in it (see entry_copy.h for the
// rules): the target directory is made, or an existing one merged into,
// and a TreeWalk copies every entry below. A directory made by the copy
// gets the source's attributes, owner, permission bits and times once
// everything in it is done; one merged into keeps its own.
#pragma once

#include "fileops/entry_copy.h"

namespace fileops {

Outcome copy_directory(CopyContext& context, const EntryRef& source, const TargetRef& target);

}  // namespace fileops
