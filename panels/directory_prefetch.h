// The directory the first panel will show, read while the program is still
// starting: loading the init file and taking the terminal keep one
// processor busy for several milliseconds, in which another can already
// list the directory and look at its records.
//
// The first reading of that same directory (same path, device and inode)
// takes the listing, but only when the directory has not changed since the
// prefetch began: its modification and status-change times are what they
// were, and they were already settled then (see settled_at), so no change
// made meanwhile can have been given the same time. Anything else is read
// afresh, and an unused prefetch only costs the time it took.
#pragma once

#include <memory>
#include <string>

#include "panels/directory_listing.h"

namespace panels {

// Starts reading the directory at path (internal encoding) on another
// thread, replacing any prefetch not taken.
void prefetch_directory(const std::string& path);

// Waits until the prefetch, if any, has listed its directory's names: for
// tests that change the directory afterwards.
void wait_for_prefetched_names();

// The prefetched listing of the directory whose path in the system
// encoding is external (ending in '/') when it is still good, else
// nullptr; the prefetch is spent either way.
std::unique_ptr<DirectoryListing> take_prefetched_listing(const std::string& external);

}  // namespace panels
