// Storage for panel entries. A panel of 100,000 entries (and its twin)
// would otherwise make 200,000 small heap allocations, each first touch of
// a fresh 4 KB page costing a page fault; here the entries live in 2 MB
// blocks that the kernel may back with huge pages, a handful of faults in
// all. Freed slots are reused by the next entries; blocks stay for the
// life of the process.
#pragma once

#include <cstddef>

namespace panels::entry_pool {

// Room for one object of `size` bytes (at most kLargestSlot, aligned as
// any object of that size needs).
void* allocate(std::size_t size);
void release(void* slot, std::size_t size);

constexpr std::size_t kLargestSlot = 128;

}  // namespace panels::entry_pool
