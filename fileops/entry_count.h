// Counting the entries an operation will work on, before it starts, so
// that its progress can say how much of the work is done. Names are
// counted from the directories' own listings (their d_type), without a
// status call per file; a directory is only entered on the mount the
// count started on, never through a link, as the operations themselves go.
// The operation counts this way when its first progress is due (see
// operation.h); meanwhile it shows progress (counting) and can be stopped,
// but reports no failure: the work reports what it meets.
#pragma once

#include "fileops/entry_copy.h"

namespace fileops {

// Adds the entry itself and, for a directory, everything below it that
// can be read to the operation's total (the operation counting, its tally
// Total).
void count_entries(Operation& operation, const EntryRef& entry);

}  // namespace fileops
