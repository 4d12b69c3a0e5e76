// The cells a native hook call passes its arguments in (the interpreter's
// scratch cells) are reused by the next call. A value stored to outlast
// the call, in a variable or in a new pair, is therefore a copy of such a
// cell, never the cell itself: a hook that keeps the name it was given
// keeps that name, not whatever the next call passes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lisp/cell.h"

namespace lisp {

namespace detail {
inline std::uintptr_t hook_cells_begin = 0;
inline std::uintptr_t hook_cells_end = 0;
}  // namespace detail

// Which cells are the hook arguments: [first, first + count).
void set_hook_argument_cells(const Cell* first, std::size_t count);

inline bool is_hook_argument(const Cell* cell) {
    auto at = reinterpret_cast<std::uintptr_t>(cell);
    return at >= detail::hook_cells_begin && at < detail::hook_cells_end;
}

// The value to store: value itself, or a copy when it is a hook argument.
inline Cell* lasting_value(Cell* value) { return is_hook_argument(value) ? copy_tree(value) : value; }

}  // namespace lisp
