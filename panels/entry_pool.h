// Storage for panel entries. A panel of 100,000 entries (and the other)
// would otherwise make 200,000 small heap allocations, each first touch of
// a fresh 4 KB page costing a page fault; here the entries live in 2 MB
// blocks that the kernel may back with huge pages, a handful of faults in
// all, after a first block of 256 KB in small pages, all a small directory
// needs. Freed slots are reused by the next entries; blocks stay for the
// life of the process.
#pragma once

#include <cstddef>

namespace panels::entry_pool {

// Room for one object of `size` bytes (at most kLargestSlot, aligned as
// any object of that size needs).
void* allocate(std::size_t size);
void release(void* slot, std::size_t size);

constexpr std::size_t kLargestSlot = 128;

// Calls visit(i) for every index of a list of entry owners, fetching the
// entry a few places ahead into the cache first: a sorted panel's order
// visits its entries all over the blocks, and the walk would otherwise
// wait on memory at every step.
template <typename EntryOwners, typename Visit>
void visit_in_order(const EntryOwners& entries, Visit visit) {
    constexpr std::size_t kAhead = 8;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i + kAhead < entries.size()) __builtin_prefetch(entries[i + kAhead].get());
        visit(i);
    }
}

}  // namespace panels::entry_pool
