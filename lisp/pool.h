// The cell pool: fixed-size chunks of cell slots.
//
// The first chunk has the capacity the interpreter asks for; every chunk
// added later has 1000 slots. Chunks live until the pool is destroyed. A
// slot is handed out from a chunk's never-used tail while there is one,
// otherwise found by a search that resumes at the chunk's cursor. Cells
// always come from the first chunk (in chain order) that is not full.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "lisp/cell.h"

namespace lisp {

struct ChipChunk {
    int capacity = 0;
    int used = 0;
    int high_water = 0;  // slots at or beyond this index were never handed out
    int cursor = 0;      // where the free-slot search resumes once high_water == capacity
    std::unique_ptr<Cell[]> cells;
    std::unique_ptr<std::uint8_t[]> in_use;
};

class ChipAlloc {
public:
    static constexpr int kGrowthChunk = 1000;

    explicit ChipAlloc(int capacity);
    ChipAlloc(const ChipAlloc&) = delete;
    ChipAlloc& operator=(const ChipAlloc&) = delete;

    bool ok() const { return !chunks_.empty(); }
    Cell* malloc();
    void free(Cell* cell);

    long used() const { return used_; }
    long capacity() const { return capacity_; }
    const std::vector<std::unique_ptr<ChipChunk>>& chunks() const { return chunks_; }

    bool collect_pending = false;
    bool collect_requested = false;  // (gc) asked for the pending collection

    // Calls fn(cell) for every slot in use, chunk by chunk.
    template <typename Fn>
    void for_each_in_use(Fn fn) {
        for (auto& chunk : chunks_)
            for (int i = 0; i < chunk->high_water; ++i)
                if (chunk->in_use[i]) fn(&chunk->cells[i]);
    }

private:
    Cell* malloc_searching();
    // Marks the slot of the chunk (at index) in use and hands out its cell;
    // the caller has moved the chunk's high water past it.
    Cell* take_slot(ChipChunk& chunk, int index, int slot);
    void note_full(int index);
    bool add_chunk(int capacity);
    int first_nonfull_chunk() const;
    void set_nonfull(int index, bool nonfull);
    int owner_of(const Cell* cell) const;
    static int find_free_slot(ChipChunk& chunk);

    std::vector<std::unique_ptr<ChipChunk>> chunks_;
    std::vector<std::uint64_t> nonfull_bits_;  // bit i set: chunk i has a free slot
    // No word of nonfull_bits_ below this one has a bit set: the search for
    // the first non-full chunk starts here instead of at word 0.
    mutable std::size_t first_nonfull_word_ = 0;
    struct Range {
        std::uintptr_t begin;
        std::uintptr_t end;
        int chunk;
    };
    // The first non-full chunk while it still has a never-used tail; null
    // when that is not known.
    ChipChunk* tail_chunk_ = nullptr;
    int tail_chunk_index_ = 0;
    std::vector<Range> ranges_;  // slot areas sorted by address, to find a cell's chunk
    long used_ = 0;
    long capacity_ = 0;
};

}  // namespace lisp
