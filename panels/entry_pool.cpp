#include "panels/entry_pool.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <new>

#include "util/address_sanitizer.h"

namespace panels::entry_pool {

namespace {

// Under the address sanitizer every entry is its own allocation, so that a
// use after free is still caught.
constexpr bool kPooled = !util::kAddressSanitizer;

constexpr std::size_t kBlockSize = 2 * 1024 * 1024;  // one huge page
// The first block: both panels of a small directory fit.
constexpr std::size_t kFirstBlockSize = 256 * 1024;
constexpr std::size_t kPageSize = 4096;
constexpr std::size_t kSlotAlignment = alignof(std::max_align_t);

std::size_t slot_size(std::size_t size) { return (size + kSlotAlignment - 1) / kSlotAlignment * kSlotAlignment; }

// One free list per slot size; slots of a size are carved from the block in
// use, a new block taken when it is full.
class Pool {
public:
    void* allocate(std::size_t size) {
        FreeSlot*& free = free_[index(size)];
        if (free) {
            void* slot = free;
            free = free->next;
            return slot;
        }
        std::size_t bytes = slot_size(size);
        if (!block_ || used_ + bytes > block_size_) {
            bool first = !block_;
            block_size_ = first ? kFirstBlockSize : kBlockSize;
            block_ = new_block(block_size_, first);
            used_ = 0;
            if (!block_) throw std::bad_alloc();
        }
        void* slot = block_ + used_;
        used_ += bytes;
        return slot;
    }

    void release(void* slot, std::size_t size) {
        auto* free = static_cast<FreeSlot*>(slot);
        free->next = free_[index(size)];
        free_[index(size)] = free;
    }

private:
    struct FreeSlot {
        FreeSlot* next;
    };

    static std::size_t index(std::size_t size) { return slot_size(size) / kSlotAlignment - 1; }

    // The first block is small and keeps to small pages: a small directory
    // touches a few of them, where a huge page is zeroed whole, 2 MB, at the
    // first touch. Later blocks are filled by large directories and take
    // huge pages, a fault per 2 MB instead of one per 4 KB.
    static char* new_block(std::size_t size, bool first) {
        void* block = std::aligned_alloc(first ? kPageSize : kBlockSize, size);
        if (!block) return nullptr;
        // Only advice: where huge pages are not to be had, 4 KB pages serve.
        madvise(block, size, first ? MADV_NOHUGEPAGE : MADV_HUGEPAGE);
        return static_cast<char*>(block);
    }

    FreeSlot* free_[kLargestSlot / kSlotAlignment] = {};
    char* block_ = nullptr;
    std::size_t block_size_ = 0;
    std::size_t used_ = 0;
};

Pool& pool() {
    // Never destroyed: entries of static objects may be freed after main.
    static Pool* instance = new Pool;
    return *instance;
}

}  // namespace

void* allocate(std::size_t size) {
    if (!kPooled || size == 0 || size > kLargestSlot) return ::operator new(size);
    return pool().allocate(size);
}

void release(void* slot, std::size_t size) {
    if (!slot) return;
    if (!kPooled || size == 0 || size > kLargestSlot) {
        ::operator delete(slot);
        return;
    }
    pool().release(slot, size);
}

}  // namespace panels::entry_pool
