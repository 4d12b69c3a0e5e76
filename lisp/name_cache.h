// Recently looked-up names, by the address of their text: a symbol's text
// is looked up again and again while its code runs. A hit needs no string
// comparison while no registered text has been freed since it was
// remembered, since texts never change once made; after a free, the text is
// compared once with the name it was taken for (its address may now hold
// another name). Names passed in are symbols' texts or static texts.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "lisp/limalloc.h"

namespace lisp {

template <typename Value>
class NameCache {
public:
    // The value remembered for text, when name_of(value) still names that text.
    template <typename NameOf>
    bool find(const char* text, NameOf name_of, Value& value) const {
        Slot& slot = slots_[(reinterpret_cast<std::uintptr_t>(text) >> 4) % slots_.size()];
        if (slot.text != text) return false;
        unsigned long generation = limalloc_free_generation();
        if (slot.generation != generation) {
            if (std::strcmp(name_of(slot.value), text) != 0) return false;
            slot.generation = generation;
        }
        value = slot.value;
        return true;
    }

    void remember(const char* text, Value value) const {
        slots_[(reinterpret_cast<std::uintptr_t>(text) >> 4) % slots_.size()] = {text, value, limalloc_free_generation()};
    }

private:
    struct Slot {
        const char* text = nullptr;
        Value value{};
        unsigned long generation = 0;
    };
    mutable std::array<Slot, 256> slots_{};
};

}  // namespace lisp
