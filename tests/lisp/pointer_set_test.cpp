// The flat pointer set answers as a node-based set does, through growth
// and through removals inside runs of colliding pointers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <unordered_set>
#include <vector>

#include "lisp/pointer_set.h"

namespace {

void* fake_pointer(std::uint64_t n) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>((n + 1) * 16)); }

TEST(PointerSet, AnswersAsANodeSetDoes) {
    lisp::PointerSet set;
    std::unordered_set<void*> oracle;
    std::mt19937_64 random(7);
    // A small range of pointers, so that inserts, repeats and removals of
    // members and non-members mix, and runs form and break up.
    for (int step = 0; step < 200000; ++step) {
        void* pointer = fake_pointer(random() % 20000);
        if (random() % 3 == 0) {
            EXPECT_EQ(set.erase(pointer), oracle.erase(pointer) == 1) << step;
        } else {
            set.insert(pointer);
            oracle.insert(pointer);
        }
        if (step % 5000 == 0) {
            ASSERT_EQ(set.size(), oracle.size()) << step;
            for (std::uint64_t n = 0; n < 20000; ++n)
                ASSERT_EQ(set.contains(fake_pointer(n)), oracle.count(fake_pointer(n)) == 1) << step << " " << n;
        }
    }
    std::vector<void*> seen;
    set.for_each([&](void* pointer) { seen.push_back(pointer); });
    EXPECT_EQ(std::unordered_set<void*>(seen.begin(), seen.end()), oracle);
    EXPECT_EQ(seen.size(), oracle.size()) << "each member once";
}

// A table filled to just below its growth point has long runs, in some
// rounds one wrapping past its last slot; every key erased in turn leaves
// every other one findable.
TEST(PointerSet, ErasingFromAFullTableKeepsTheRestFindable) {
    std::mt19937_64 random(11);
    for (int round = 0; round < 64; ++round) {
        lisp::PointerSet set;
        std::vector<void*> keys;
        for (int i = 0; i < 2047; ++i) keys.push_back(fake_pointer(random() % 1000000));
        for (void* key : keys) set.insert(key);
        std::unordered_set<void*> oracle(keys.begin(), keys.end());
        ASSERT_EQ(set.size(), oracle.size());
        std::shuffle(keys.begin(), keys.end(), random);
        for (std::size_t k = 0; k < keys.size(); ++k) {
            EXPECT_EQ(set.erase(keys[k]), oracle.erase(keys[k]) == 1);
            if (k % 16 != 0) continue;
            for (void* other : oracle) ASSERT_TRUE(set.contains(other)) << "round " << round;
        }
        EXPECT_EQ(set.size(), 0u);
    }
}

TEST(PointerSet, EmptySetHasNothingToErase) {
    lisp::PointerSet set;
    EXPECT_FALSE(set.erase(fake_pointer(1)));
    EXPECT_FALSE(set.contains(fake_pointer(1)));
    set.insert(fake_pointer(1));
    EXPECT_TRUE(set.erase(fake_pointer(1)));
    EXPECT_FALSE(set.erase(fake_pointer(1)));
    EXPECT_EQ(set.size(), 0u);
}

}  // namespace
