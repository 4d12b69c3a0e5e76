// A set of non-null pointers in one flat table (open addressing, linear
// probing, backward-shift removal). Every Lisp text is registered here as
// it is made and looked up again when freed: a node-based set would make a
// heap allocation of its own for each of the thousands of symbols read at
// start-up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lisp {

class PointerSet {
public:
    std::size_t size() const { return size_; }

    void insert(void* pointer) {
        if ((size_ + 1) * 2 > slots_.size()) grow();
        std::size_t i = home(pointer);
        while (slots_[i] && slots_[i] != pointer) i = (i + 1) & mask();
        if (!slots_[i]) {
            slots_[i] = pointer;
            ++size_;
        }
    }

    bool contains(const void* pointer) const { return find(pointer) != kMissing; }

    // False when pointer is not in the set.
    bool erase(const void* pointer) {
        std::size_t i = find(pointer);
        if (i == kMissing) return false;
        // Later members of the same run move up into the hole, so that no
        // probe from their home slot meets an empty slot before them.
        for (std::size_t j = i;;) {
            j = (j + 1) & mask();
            if (!slots_[j]) break;
            std::size_t k = home(slots_[j]);
            bool stays = i <= j ? (i < k && k <= j) : (i < k || k <= j);
            if (stays) continue;
            slots_[i] = slots_[j];
            i = j;
        }
        slots_[i] = nullptr;
        --size_;
        return true;
    }

    template <typename Fn>
    void for_each(Fn fn) const {
        for (void* pointer : slots_)
            if (pointer) fn(pointer);
    }

private:
    static constexpr std::size_t kMissing = SIZE_MAX;
    static constexpr std::size_t kFirstCapacity = 8192;

    std::size_t mask() const { return slots_.size() - 1; }

    // Blocks from malloc are 16-byte aligned: the low bits say nothing.
    std::size_t home(const void* pointer) const {
        auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(pointer) >> 4);
        return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> 32) & mask();
    }

    std::size_t find(const void* pointer) const {
        if (slots_.empty()) return kMissing;
        for (std::size_t i = home(pointer);; i = (i + 1) & mask()) {
            if (slots_[i] == pointer) return i;
            if (!slots_[i]) return kMissing;
        }
    }

    void grow() {
        std::vector<void*> old = std::move(slots_);
        slots_.assign(old.empty() ? kFirstCapacity : old.size() * 2, nullptr);
        size_ = 0;
        for (void* pointer : old)
            if (pointer) insert(pointer);
    }

    std::vector<void*> slots_;
    std::size_t size_ = 0;
};

}  // namespace lisp
