// Small heap blocks carved from large chunks, one free list per size.
//
// The interpreter makes thousands of short texts (every symbol read is a
// copy of its name); taking each from malloc cost more than reading it.
// Blocks up to kLargestSmall bytes come from 32 KB chunks in steps of 16
// bytes and go back to the free list of their size; larger ones come from
// malloc. Every block is 16-byte aligned and carries a 16-byte header that
// says which kind it is. The arena does not check the blocks it is given
// back: the text registry does that before it frees one.
#pragma once

#include <cstddef>
#include <vector>

#include "util/address_sanitizer.h"

namespace lisp {

class BlockArena {
public:
    static constexpr std::size_t kStep = 16;
    static constexpr std::size_t kLargestSmall = 256;
    // Sanitizer builds take every block from malloc, so that an overrun of
    // a Lisp text is still caught at the byte where it happens.
    static constexpr bool kPoolsSmallBlocks = !util::kAddressSanitizer;

    BlockArena() = default;
    BlockArena(const BlockArena&) = delete;
    BlockArena& operator=(const BlockArena&) = delete;
    ~BlockArena() { release_chunks(); }

    // Null when the heap refuses.
    void* allocate(std::size_t size);
    // Takes back a block this arena gave out.
    void release(void* block);
    // Frees the chunks and with them every small block; large blocks still
    // out must have been released first.
    void release_chunks();

private:
    static constexpr std::size_t kClasses = kLargestSmall / kStep;
    static constexpr std::size_t kChunkBytes = 32 * 1024;

    void* carve(std::size_t slot_bytes);

    struct FreeBlock {
        FreeBlock* next;
    };
    FreeBlock* free_lists_[kClasses] = {};
    std::vector<void*> chunks_;
    char* bump_ = nullptr;
    char* bump_end_ = nullptr;
};

}  // namespace lisp
