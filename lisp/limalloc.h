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

// Counts a block that the caller keeps elsewhere (delta +1 or -1).
void limalloc_account(int delta);

struct LimallocStats {
    long count;     // blocks registered
    long reserved;  // slots of the registry array
};
LimallocStats limalloc_stats();

// Copies a text into a registered block; null when the heap refuses.
char* limalloc_copy(const char* text, std::size_t length);

}  // namespace lisp
