// The pool panel entries come from: slots never overlap, across blocks and
// sizes, are aligned for any object, and a freed slot serves again.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "panels/entry_pool.h"
#include "panels/file_entry.h"
#include "util/address_sanitizer.h"

namespace {

using panels::entry_pool::allocate;
using panels::entry_pool::release;

TEST(EntryPool, SlotsOfEverySizeKeepWhatIsWrittenIntoThem) {
    // More slots than one block holds, of several sizes, each filled with
    // its own number: an overlap would overwrite a neighbour's.
    struct Slot {
        void* at;
        std::size_t size;
    };
    std::vector<Slot> slots;
    const std::size_t sizes[] = {8, 40, 72, 80, 128, 200};
    for (int i = 0; i < 40000; ++i) {
        std::size_t size = sizes[static_cast<std::size_t>(i) % std::size(sizes)];
        void* at = allocate(size);
        ASSERT_NE(at, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(at) % alignof(std::max_align_t), 0u);
        std::memset(at, i % 251, size);
        slots.push_back({at, size});
    }
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const auto* bytes = static_cast<const unsigned char*>(slots[i].at);
        for (std::size_t k = 0; k < slots[i].size; ++k) ASSERT_EQ(bytes[k], i % 251) << "slot " << i;
    }
    for (const Slot& slot : slots) release(slot.at, slot.size);
}

TEST(EntryPool, FreedEntriesAreReused) {
    std::set<void*> first;
    std::vector<std::unique_ptr<panels::FileEntry>> entries;
    for (int i = 0; i < 1000; ++i) {
        entries.push_back(std::make_unique<panels::FileEntry>("f" + std::to_string(i), i, 32u, 0, 0));
        first.insert(entries.back().get());
    }
    EXPECT_EQ(first.size(), 1000u);
    entries.clear();
    int reused = 0;
    for (int i = 0; i < 1000; ++i) {
        entries.push_back(std::make_unique<panels::FileEntry>("g", 0, 32u, 0, 0));
        reused += first.count(entries.back().get()) != 0;
    }
    if (!util::kAddressSanitizer) {
        EXPECT_EQ(reused, 1000);
    }
    EXPECT_EQ(entries[999]->getName(), "g");
}

}  // namespace
