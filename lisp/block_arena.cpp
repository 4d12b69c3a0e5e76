/*
 * Small blocks are cut from large chunks and reused through one free list per size class, while
 * larger ones go straight to malloc. A request tries the free list of its class first and carves a
 * new slot only when that is empty. The header before each block records its class, which is how
 * release finds the right list or hands the block to free.
 */
#include "lisp/block_arena.h"

#include <cstdint>
#include <cstdlib>

namespace lisp {

namespace {

// No size class reaches this value, so a header holding it marks a malloc block.
constexpr std::uint32_t kLargeBlock = UINT32_MAX;

// Sits right before each block; 16 bytes keep the block aligned as malloc's.
struct alignas(16) BlockHeader {
    std::uint32_t size_class;
};
static_assert(sizeof(BlockHeader) == 16);

BlockHeader* header_of(void* block) { return static_cast<BlockHeader*>(block) - 1; }

}  // namespace

void* BlockArena::allocate(std::size_t size) {
    if (size == 0) size = 1;
    if (!kPoolsSmallBlocks || size > kLargestSmall) {
        if (size > SIZE_MAX - sizeof(BlockHeader)) return nullptr;
        auto* header = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + size));
        if (!header) return nullptr;
        header->size_class = kLargeBlock;
        return header + 1;
    }
    // Sizes 1 to 16 give class 0, 17 gives 1 and 256 gives 15; size 0 was raised to 1 so the
    // subtraction cannot wrap.
    std::size_t size_class = (size - 1) / kStep;
    // A reused block still has the header written when it was carved.
    if (FreeBlock* reused = free_lists_[size_class]) {
        free_lists_[size_class] = reused->next;
        return reused;
    }
    auto* header = static_cast<BlockHeader*>(carve(sizeof(BlockHeader) + (size_class + 1) * kStep));
    if (!header) return nullptr;
    header->size_class = static_cast<std::uint32_t>(size_class);
    return header + 1;
}

void* BlockArena::carve(std::size_t slot_bytes) {
    // Both pointers start null, so the first call takes a chunk.
    if (static_cast<std::size_t>(bump_end_ - bump_) < slot_bytes) {
        void* chunk = std::malloc(kChunkBytes);
        if (!chunk) return nullptr;
        chunks_.push_back(chunk);
        bump_ = static_cast<char*>(chunk);
        bump_end_ = bump_ + kChunkBytes;
    }
    void* slot = bump_;
    bump_ += slot_bytes;
    return slot;
}

void BlockArena::release(void* block) {
    BlockHeader* header = header_of(block);
    if (header->size_class == kLargeBlock) {
        std::free(header);
        return;
    }
    // The link overwrites the block's own first bytes.
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = free_lists_[header->size_class];
    free_lists_[header->size_class] = freed;
}

void BlockArena::release_chunks() {
    for (void* chunk : chunks_) std::free(chunk);
    chunks_.clear();
    // These lists point into the chunks just freed.
    for (FreeBlock*& list : free_lists_) list = nullptr;
    bump_ = bump_end_ = nullptr;
}

}  // namespace lisp
