#include "util/prefault.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23  // Linux 5.14
#endif

namespace util {

namespace {

constexpr std::size_t kProbeBlock = 64 * 1024;  // under malloc's mmap threshold
constexpr int kMostProbes = 16;

std::uintptr_t page_size() {
    static const auto size = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    return size;
}

}  // namespace

bool prefault(void* start, std::size_t bytes) {
    auto first = reinterpret_cast<std::uintptr_t>(start);
    std::uintptr_t page = page_size();
    std::uintptr_t begin = (first + page - 1) & ~(page - 1);
    std::uintptr_t end = (first + bytes) & ~(page - 1);
    if (end <= begin) return true;
    return madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE) == 0;
}

bool prefault_heap(std::size_t spare) {
    if (mallopt(M_TOP_PAD, static_cast<int>(spare)) == 0) return false;
    // Blocks taken until the heap has grown, then given back: it keeps the
    // spare.
    void* end = sbrk(0);
    void* probes[kMostProbes];
    int taken = 0;
    while (taken < kMostProbes && sbrk(0) == end) {
        probes[taken] = std::malloc(kProbeBlock);
        if (!probes[taken]) break;
        ++taken;
    }
    for (int i = 0; i < taken; ++i) std::free(probes[i]);
    // The free top of the heap, where the next blocks are carved.
    auto* end_now = static_cast<char*>(sbrk(0));
    std::size_t top = mallinfo2().keepcost;
    return top > 0 && prefault(end_now - top, top);
}

}  // namespace util
