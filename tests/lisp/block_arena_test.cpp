// The block arena never hands out overlapping or misaligned blocks, and a
// block given back serves the next request of its own size only.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "lisp/block_arena.h"

namespace {

// The size asked for and the byte written all over the block; a changed byte means that some other
// block reached into it.
struct LiveBlock {
    std::size_t size;
    unsigned char fill;
};

// Looks only at the bytes asked for, not at any rounding up; a block of size 0 passes.
bool still_filled(const void* block, const LiveBlock& live) {
    const auto* bytes = static_cast<const unsigned char*>(block);
    for (std::size_t i = 0; i < live.size; ++i)
        if (bytes[i] != live.fill) return false;
    return true;
}

TEST(BlockArena, LiveBlocksNeverOverlapThroughReuse) {
    lisp::BlockArena arena;
    std::map<void*, LiveBlock> live;
    // The seed is fixed, so a failing step number comes up again in the next run.
    std::mt19937 random(11);
    for (int step = 0; step < 60000; ++step) {
        // Two steps in five release and three allocate, so the live set grows by about one block
        // every five steps, to some 12000 at the end.
        if (!live.empty() && random() % 5 < 2) {
            auto it = live.begin();
            std::advance(it, random() % live.size());
            ASSERT_TRUE(still_filled(it->first, it->second)) << step;
            arena.release(it->first);
            live.erase(it);
            continue;
        }
        // Mostly small sizes, every class boundary, now and then a large one.
        std::size_t size = random() % 8 == 0 ? random() % 1000 : random() % 260;
        void* block = arena.allocate(size);
        ASSERT_NE(block, nullptr);
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(block) % 16, 0u) << size;
        // Size 0 can come up too, and even then the address must be non-null and not in use.
        ASSERT_EQ(live.count(block), 0u) << "handed out twice";
        // Keeps the low eight bits: step 300 fills with 44. Blocks made shortly after each other
        // therefore differ.
        auto fill = static_cast<unsigned char>(step);
        std::memset(block, fill, size);
        live[block] = {size, fill};
    }
    for (auto& [block, info] : live) {
        EXPECT_TRUE(still_filled(block, info)) << info.size;
        arena.release(block);
    }
}

TEST(BlockArena, AReleasedBlockServesItsOwnSizeOnly) {
    if (!lisp::BlockArena::kPoolsSmallBlocks) GTEST_SKIP() << "every block comes from malloc in this build";
    lisp::BlockArena arena;
    void* forty = arena.allocate(40);
    arena.release(forty);
    // Sizes 33 to 48 share a slot size. The two requests that must miss come first, while the slot
    // is still free; the request for 33 then takes it.
    EXPECT_NE(arena.allocate(49), forty) << "a bigger size must not get the 48-byte slot";
    EXPECT_NE(arena.allocate(32), forty) << "nor a smaller size class";
    EXPECT_EQ(arena.allocate(33), forty) << "the same size class reuses it";
}

TEST(BlockArena, ChunksGoAndComeAgain) {
    lisp::BlockArena arena;
    for (int round = 0; round < 2; ++round) {
        std::vector<void*> blocks;
        // Far more than one chunk's worth of the largest small blocks.
        for (int i = 0; i < 2000; ++i) {
            void* block = arena.allocate(lisp::BlockArena::kLargestSmall);
            ASSERT_NE(block, nullptr);
            std::memset(block, i, lisp::BlockArena::kLargestSmall);
            blocks.push_back(block);
        }
        // Checked only after all 2000 blocks are filled, so that a later block overlapping an
        // earlier one shows up.
        for (std::size_t i = 0; i < blocks.size(); ++i)
            ASSERT_EQ(static_cast<unsigned char*>(blocks[i])[lisp::BlockArena::kLargestSmall - 1],
                      static_cast<unsigned char>(i));
        for (void* block : blocks) arena.release(block);
        // Every block is given back before this call; the second round then has to get usable
        // memory from the same arena.
        arena.release_chunks();
    }
}

}  // namespace
