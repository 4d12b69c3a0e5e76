// The text registry: heap blocks for the texts of strings and symbols and for
// other interpreter-owned records, all freed together when the registry (and
// with it its interpreter) ends. Each interpreter has its own.
//
// The statistics keep the figures of a registry array that starts with 1500
// slots and grows by 100 whenever it is full. Bindings made at run time are
// counted as registered blocks (their names are owned by the table) without
// a heap block of their own.
#pragma once

#include <cstddef>

#include "lisp/block_arena.h"
#include "lisp/pointer_set.h"

namespace lisp {

struct LimallocStats {
    long count;     // blocks registered
    long reserved;  // slots of the registry array
};

class LimallocRegistry {
public:
    LimallocRegistry() = default;
    ~LimallocRegistry() { limalloc_free_all(); }
    LimallocRegistry(const LimallocRegistry&) = delete;
    LimallocRegistry& operator=(const LimallocRegistry&) = delete;

    // Frees every registered block; the figures stay as they were.
    void limalloc_free_all();

    // A registered block; null when the heap refuses.
    void* limalloc(std::size_t size);
    // Gives a registered block back; a block the registry does not hold is
    // reported and left alone.
    void lifree(void* block);
    // Copies a text into a registered block; null when the heap refuses.
    char* limalloc_copy(const char* text, std::size_t length);

    // Counts a block that the caller keeps elsewhere (delta +1 or -1).
    // Inline: every call of a user function counts its parameters' bindings.
    void limalloc_account(int delta) {
        if (delta > 0) note_one_more();
        count_ += delta;
    }

    LimallocStats limalloc_stats() const { return {count_, reserved_}; }

private:
    // One more block: the array grows by 100 slots whenever it is full.
    void note_one_more() {
        if (count_ >= reserved_) reserved_ += 100;
    }

    // The figures: blocks registered (those the caller keeps elsewhere
    // included) and slots of the registry array.
    long count_ = 0;
    long reserved_ = 1500;
    PointerSet blocks_;
    BlockArena arena_;
};

}  // namespace lisp
