/*
 * Checks that prefaulting maps pages ahead of their first write and leaves their contents alone.
 * The two tests of its effect read the process's minor fault count, prefault, write to the memory
 * and compare the growth with a small bound. They skip where prefaulting is refused, since the
 * count would then show only ordinary demand paging.
 */
#include "util/prefault.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "util/address_sanitizer.h"

namespace {

// The count covers the whole process since its start, so only the difference of two readings means
// anything.
long minor_faults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Private anonymous memory starts unmapped and reads as zero; it is unmapped on scope exit, also
// when a failed ASSERT or a skip returns early.
struct Mapping {
    explicit Mapping(std::size_t bytes)
        : size(bytes),
          start(static_cast<char*>(mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0))) {}
    ~Mapping() { munmap(start, size); }
    std::size_t size;
    char* start;
};

constexpr std::size_t kPages = 64;

TEST(Prefault, TouchingPrefaultedPagesTakesNoFaults) {
    auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    Mapping fresh(kPages * page);
    ASSERT_NE(fresh.start, MAP_FAILED);
    if (!util::prefault(fresh.start, fresh.size)) GTEST_SKIP() << "this kernel cannot prefault";
    long before = minor_faults();
    for (std::size_t offset = 0; offset < fresh.size; offset += page) fresh.start[offset] = 1;
    // Without prefaulting, 64 pages could cost 64 faults; fewer than 16 leaves room for unrelated
    // ones.
    EXPECT_LT(minor_faults() - before, static_cast<long>(kPages / 4));
}

TEST(Prefault, KeepsContentsAndTakesRangesThatAreNotWholePages) {
    auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    Mapping used(4 * page);
    ASSERT_NE(used.start, MAP_FAILED);
    // Fills page 0 and 100 bytes of page 1, so the ranges below meet both written and untouched
    // pages.
    std::memset(used.start, 0x5a, page + 100);
    struct Range {
        std::size_t offset, bytes;
    };
    // Within one page, across a page boundary, ending mid-page, empty.
    for (Range range : {Range{10, 50}, Range{page - 8, 16}, Range{100, 3 * page}, Range{page, 0}})
        util::prefault(used.start + range.offset, range.bytes);
    for (std::size_t i = 0; i < page + 100; ++i) ASSERT_EQ(used.start[i], 0x5a) << "byte " << i;
    for (std::size_t i = page + 100; i < used.size; ++i) ASSERT_EQ(used.start[i], 0) << "byte " << i;
}

TEST(Prefault, TheHeapsSpareIsMappedForTheBlocksThatFollow) {
    if (util::kAddressSanitizer) GTEST_SKIP() << "the sanitizer's allocator keeps no heap of its own";
    constexpr std::size_t kBlocks = 100, kBlockBytes = 2000;
    // Asks for 800,000 bytes, four times the 200,000 that the blocks below hold, which leaves room
    // for allocator overhead.
    if (!util::prefault_heap(4 * kBlocks * kBlockBytes)) GTEST_SKIP() << "this system cannot prefault the heap";
    long before = minor_faults();
    void* blocks[kBlocks];
    for (void*& block : blocks) {
        block = std::malloc(kBlockBytes);
        ASSERT_NE(block, nullptr);
        std::memset(block, 0x33, kBlockBytes);
    }
    // Some 50 pages written, with a fault each when nothing was mapped.
    EXPECT_LT(minor_faults() - before, 12);
    for (void* block : blocks) std::free(block);
}

}  // namespace
