// Memory about to be written is mapped in one call instead of one page
// fault per page. Where a fault is dear, as in many virtual machines (some
// 10 microseconds each), a start spends a good part of its time in them.
#pragma once

#include <cstddef>

namespace util {

// Maps the whole pages inside [start, start + bytes), writable, now; false
// where the system cannot (before Linux 5.14), and each page then still
// comes at its first touch. The contents are kept.
bool prefault(void* start, std::size_t bytes);

// Has the heap keep about spare bytes beyond what it holds whenever it
// grows, and grows and maps it now: the allocations of the start then find
// their pages in place. False where the heap could not be mapped.
bool prefault_heap(std::size_t spare);

}  // namespace util
