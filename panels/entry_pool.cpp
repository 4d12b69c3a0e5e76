#include "panels/entry_pool.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <new>

#include "util/address_sanitizer.h"
#include "util/prefault.h"

namespace panels::entry_pool {

namespace {

// Under the address sanitizer every entry is its own allocation, so that a
// use after free is still caught.
constexpr bool kPooled = !util::kAddressSanitizer;

constexpr std::size_t kBlockSize = 2 * 1024 * 1024;  // one huge page
// The first block: a small directory's entries and its twin's fit.
constexpr std::size_t kFirstBlockSize = 256 * 1024;
constexpr std::size_t kPageSize = 4096;
constexpr std::size_t kSlotAlignment = alignof(std::max_align_t);
// A block's pages are mapped this much at a time, ahead of the slots.
constexpr std::size_t kMapAhead = 64 * 1024;

std::size_t slot_size(std::size_t size) { return (size + kSlotAlignment - 1) / kSlotAlignment * kSlotAlignment; }

// One free list per slot size; slots of a size are carved from the block in
// use, a new block taken when it is full.
class Pool {
public:
    void* allocate(std::size_t size) {
        std::lock_guard<std::mutex> hold(lock_);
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
            mapped_ = 0;
            if (!block_) throw std::bad_alloc();
        }
        void* slot = block_ + used_;
        used_ += bytes;
        if (used_ > mapped_) map_ahead();
        return slot;
    }

    void release(void* slot, std::size_t size) {
        std::lock_guard<std::mutex> hold(lock_);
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

    void map_ahead() {
        std::size_t end = std::min(block_size_, (used_ + kMapAhead - 1) / kMapAhead * kMapAhead);
        util::prefault(block_ + mapped_, end - mapped_);
        mapped_ = end;
    }

    std::mutex lock_;
    FreeSlot* free_[kLargestSlot / kSlotAlignment] = {};
    char* block_ = nullptr;
    std::size_t block_size_ = 0;
    std::size_t used_ = 0;
    std::size_t mapped_ = 0;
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
