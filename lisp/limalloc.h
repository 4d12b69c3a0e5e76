// The text registry: heap blocks for the texts of strings and symbols and for
// other interpreter-owned records, all freed together when the interpreter
// ends.
//
// The statistics keep the figures of a registry array that starts with 1500
// slots and grows by 100 whenever it is full. Bindings made at run time are
// counted as registered blocks (their names are owned by the table) without
// a heap block of their own.
#pragma once

#include <cstddef>

namespace lisp {

void* limalloc(std::size_t size);
void lifree(void* block);
void limalloc_free_all();

namespace detail {
// The registry's figures: blocks registered (those the caller keeps
// elsewhere included) and slots of the registry array.
struct RegistryCounts {
    bool exists = false;
    long count = 0;
    long reserved = 1500;
};
inline RegistryCounts registry_counts;

// One more block: the array grows by 100 slots whenever it is full.
inline void note_one_more() {
    RegistryCounts& c = registry_counts;
    c.exists = true;
    if (c.count >= c.reserved) c.reserved += 100;
}
}  // namespace detail

// Counts a block that the caller keeps elsewhere (delta +1 or -1). Inline:
// every call of a user function counts its parameters' bindings.
inline void limalloc_account(int delta) {
    if (delta > 0) detail::note_one_more();
    detail::registry_counts.count += delta;
}

struct LimallocStats {
    long count;     // blocks registered
    long reserved;  // slots of the registry array
};
LimallocStats limalloc_stats();

// Copies a text into a registered block; null when the heap refuses.
char* limalloc_copy(const char* text, std::size_t length);

}  // namespace lisp
