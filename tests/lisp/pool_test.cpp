// Cells come from the first chunk that has room, whether the room is a
// never-used tail or a slot given back, and every cell is handed out once.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "lisp/pool.h"

namespace {

using lisp::Cell;
using lisp::ChipAlloc;

// Finds the chunk whose cell array holds the address and returns its index, or -1 if none does.
// The end of the range is exclusive, as capacity counts cells.
int chunk_of(const ChipAlloc& pool, const Cell* cell) {
    const auto& chunks = pool.chunks();
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        const Cell* begin = chunks[i]->cells.get();
        if (cell >= begin && cell < begin + chunks[i]->capacity) return static_cast<int>(i);
    }
    return -1;
}

TEST(ChipAlloc, AFreedSlotInAnEarlierChunkComesBeforeALaterTail) {
    ChipAlloc pool(10);
    std::vector<Cell*> cells;
    // With ten cells to a chunk, cells 0 to 9 fill chunk 0 and 10 to 14 start chunk 1, leaving a
    // tail there.
    for (int i = 0; i < 15; ++i) cells.push_back(pool.malloc());
    ASSERT_EQ(chunk_of(pool, cells[9]), 0);
    ASSERT_EQ(chunk_of(pool, cells[10]), 1) << "the eleventh cell opens a second chunk";

    struct Case {
        int freed;  // index into cells
        const char* what;
    };
    for (Case c : {Case{3, "a slot in the middle of the first chunk"}, Case{0, "its very first slot"},
                   Case{9, "its last slot"}}) {
        // The freed slot is the one place left in chunk 0, so the next malloc must return that
        // very address. That fills chunk 0 again, and the malloc after it has to go to chunk 1.
        pool.free(cells[c.freed]);
        EXPECT_EQ(pool.malloc(), cells[c.freed]) << c.what;
        Cell* next = pool.malloc();
        EXPECT_EQ(chunk_of(pool, next), 1) << "then the second chunk's tail again, after " << c.what;
        cells.push_back(next);
    }
    // 15 cells at the start and one more from each of the three rounds; the freed ones were taken
    // again.
    EXPECT_EQ(pool.used(), 18);
}

TEST(ChipAlloc, EveryCellIsHandedOutOnceThroughFreesAndGrowth) {
    ChipAlloc pool(64);
    // live and order hold the same cells: live detects a duplicate, order lets a random one be
    // picked by index.
    std::set<Cell*> live;
    std::vector<Cell*> order;
    unsigned seed = 5;
    for (int step = 0; step < 20000; ++step) {
        // Unsigned arithmetic wraps, so the fixed seed gives the same sequence of steps on each
        // run.
        seed = seed * 1103515245 + 12345;
        if (!order.empty() && (seed >> 16) % 3 == 0) {
            std::size_t pick = (seed >> 4) % order.size();
            pool.free(order[pick]);
            live.erase(order[pick]);
            // The last entry fills the gap, so removal needs no shifting; the order of entries
            // doesn't matter here.
            order[pick] = order.back();
            order.pop_back();
            continue;
        }
        Cell* cell = pool.malloc();
        ASSERT_NE(cell, nullptr);
        ASSERT_TRUE(live.insert(cell).second) << "step " << step << ": a cell in use was handed out again";
        order.push_back(cell);
        // No chunk before this cell's has room left.
        int mine = chunk_of(pool, cell);
        for (int i = 0; i < mine; ++i)
            ASSERT_EQ(pool.chunks()[static_cast<std::size_t>(i)]->used, pool.chunks()[static_cast<std::size_t>(i)]->capacity)
                << "step " << step << ": chunk " << i << " had room before chunk " << mine;
    }
    EXPECT_EQ(pool.used(), static_cast<long>(live.size()));
}

}  // namespace
