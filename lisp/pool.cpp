/*
 * Hands out Lisp cells from chunks that are added as needed, preferring the earliest chunk with
 * room. A bitmap tells which chunks have room, and a remembered tail chunk lets malloc skip the
 * search while that chunk still has never-used cells. Freeing finds the owning chunk by address,
 * clears the cell and marks the chunk as having room again.
 */
#include "lisp/pool.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "lisp/message.h"
#include "lisp/world_version.h"

namespace lisp {

ChipAlloc::ChipAlloc(int capacity) {
    if (capacity <= 0 || !add_chunk(capacity)) lisp_message(1, "ChipAlloc::ChipAlloc(): memory exhausted.\n");
}

bool ChipAlloc::add_chunk(int capacity) {
    auto chunk = std::make_unique<ChipChunk>();
    chunk->capacity = capacity;
    chunk->cells.reset(new (std::nothrow) Cell[static_cast<std::size_t>(capacity)]);
    // The trailing () zeroes the flags, so every slot starts free. Nothing is registered until
    // both arrays exist, so a failure here leaves the pool as it was.
    chunk->in_use.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(capacity)]());
    if (!chunk->cells || !chunk->in_use) return false;
    auto index = static_cast<int>(chunks_.size());
    auto begin = reinterpret_cast<std::uintptr_t>(chunk->cells.get());
    // Ranges are sorted by address for owner_of, while chunks_ stays in order of creation; index
    // ties the two together.
    Range range{begin, begin + sizeof(Cell) * static_cast<std::size_t>(capacity), index};
    ranges_.insert(std::upper_bound(ranges_.begin(), ranges_.end(), range,
                                    [](const Range& a, const Range& b) { return a.begin < b.begin; }),
                   range);
    chunks_.push_back(std::move(chunk));
    capacity_ += capacity;
    set_nonfull(index, true);
    return true;
}

void ChipAlloc::set_nonfull(int index, bool nonfull) {
    // Chunk 70 is bit 6 of word 1. Setting a bit may lower first_nonfull_word_, but clearing one
    // leaves it alone, since it is only a lower bound: no word before it has a bit set.
    auto word = static_cast<std::size_t>(index) / 64;
    if (word >= nonfull_bits_.size()) nonfull_bits_.resize(word + 1, 0);
    std::uint64_t bit = std::uint64_t{1} << (index % 64);
    if (nonfull) {
        nonfull_bits_[word] |= bit;
        first_nonfull_word_ = std::min(first_nonfull_word_, word);
    } else {
        nonfull_bits_[word] &= ~bit;
    }
}

int ChipAlloc::first_nonfull_chunk() const {
    for (std::size_t word = first_nonfull_word_; word < nonfull_bits_.size(); ++word) {
        // The lowest set bit is the earliest chunk: with bits 6 and 9 set in word 1, the answer is
        // 64 + 6 = 70.
        if (nonfull_bits_[word]) {
            first_nonfull_word_ = word;
            return static_cast<int>(word * 64 + static_cast<std::size_t>(std::countr_zero(nonfull_bits_[word])));
        }
    }
    first_nonfull_word_ = nonfull_bits_.size();
    return -1;
}

int ChipAlloc::find_free_slot(ChipChunk& chunk) {
    // Freed slots are reused only once the never-used tail is gone. The scan then starts at the
    // cursor and wraps: with 8 slots, cursor 5 and only slot 3 free, the first loop finds nothing,
    // the second returns 3 and the cursor becomes 4.
    if (chunk.high_water < chunk.capacity) return chunk.high_water;
    for (int i = chunk.cursor; i < chunk.capacity; ++i)
        if (!chunk.in_use[i]) return chunk.cursor = i + 1, i;
    for (int i = 0; i < chunk.capacity; ++i)
        if (!chunk.in_use[i]) return chunk.cursor = i + 1, i;
    return -1;
}

// Inline: the fast path of malloc is little more than this.
inline Cell* ChipAlloc::take_slot(ChipChunk& chunk, int index, int slot) {
    chunk.in_use[slot] = 1;
    ++chunk.used;
    ++used_;
    if (chunk.used == chunk.capacity) note_full(index);
    return &chunk.cells[slot];
}

void ChipAlloc::note_full(int index) {
    set_nonfull(index, false);
    // Sends the next malloc through the search, as this chunk has no room left.
    tail_chunk_ = nullptr;
}

Cell* ChipAlloc::malloc() {
    note_world_change();
    // Most cells come from the never-used tail of the first non-full chunk.
    if (tail_chunk_ && tail_chunk_->high_water < tail_chunk_->capacity)
        return take_slot(*tail_chunk_, tail_chunk_index_, tail_chunk_->high_water++);
    return malloc_searching();
}

Cell* ChipAlloc::malloc_searching() {
    int index = first_nonfull_chunk();
    if (index < 0) {
        if (!add_chunk(kGrowthChunk)) {
            lisp_message(1, "ChipAlloc::malloc(): Memory exhausted.\n");
            return nullptr;
        }
        index = static_cast<int>(chunks_.size()) - 1;
    }
    ChipChunk& chunk = *chunks_[static_cast<std::size_t>(index)];
    int slot = find_free_slot(chunk);
    if (slot < 0) {
        write_stderr("ChipAlloc::malloc(): Internal error\n");
        return nullptr;
    }
    // Equality means a never-used slot: a scan happens only when high_water has reached capacity,
    // and returns a smaller index. The chunk then becomes the tail that malloc takes from
    // directly.
    if (slot == chunk.high_water) {
        tail_chunk_ = &chunk;
        tail_chunk_index_ = index;
        ++chunk.high_water;
    }
    return take_slot(chunk, index, slot);
}

int ChipAlloc::owner_of(const Cell* cell) const {
    auto address = reinterpret_cast<std::uintptr_t>(cell);
    auto it = std::upper_bound(ranges_.begin(), ranges_.end(), address,
                               [](std::uintptr_t a, const Range& r) { return a < r.begin; });
    // The step back gives the last range that begins at or before the address, the only one that
    // can hold it. With ranges from 1000 and 5000, address 4000 leads to the first, and the test
    // of its end decides. A pointer into the middle of a cell is refused as well.
    if (it == ranges_.begin()) return -1;
    --it;
    if (address >= it->end || (address - it->begin) % sizeof(Cell) != 0) return -1;
    return it->chunk;
}

void ChipAlloc::free(Cell* cell) {
    if (!cell) return;
    int index = owner_of(cell);
    if (index < 0) {
        write_stderr_format("ChipAlloc::free(): Internal error: incorrect parameter %p\n", static_cast<void*>(cell));
        return;
    }
    ChipChunk& chunk = *chunks_[static_cast<std::size_t>(index)];
    auto slot = cell - chunk.cells.get();
    if (!chunk.in_use[slot]) {
        write_stderr_format("ChipAlloc::free(): Internal error: already released %p\n", static_cast<void*>(cell));
        return;
    }
    if (chunk.used == 0) {
        write_stderr_format("ChipAlloc::free(): Internal error: already released 2 %p\n", static_cast<void*>(cell));
        return;
    }
    --chunk.used;
    --used_;
    // An earlier chunk now has room: cells must come from it first.
    if (index < tail_chunk_index_) tail_chunk_ = nullptr;
    chunk.in_use[slot] = 0;
    // The cell is wiped, but high_water stays, so this slot is found again only by the scan in
    // find_free_slot.
    std::memset(static_cast<void*>(cell), 0, sizeof(Cell));
    set_nonfull(index, true);
}

}  // namespace lisp
