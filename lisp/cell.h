// Lisp values.
//
// Invariants:
// - nil is the null pointer; there is no nil cell. It is the only false value.
// - The integer cell of value 1 is "true"; integers 0..255 are 256 permanent
//   cells outside the pool (mark 1) shared by every make_integer call, so an
//   integer cell is never changed after it is made.
// - A String or Symbol owns its NUL-terminated text, taken from the text
//   registry of the interpreter that made it and given back by the collector.
// - A Symbol cell also points at the interned record of its name (see
//   symbol.h), in the symbol table of the interpreter that made it.
// - The cdr of a cons is set while the list is built and never changed
//   afterwards (built-ins that rearrange a list do it on their own copy), so
//   a form's number of arguments may be noted in its cons (form_length).
// - Cells are freed only by the collector, which runs between key commands,
//   never during an evaluation: a cell held only by a native frame is safe.
// - A cell of mark kArgumentMark belongs to the argument frame of one call
//   from native code into Lisp (see evaluator.h) and lives only as long as
//   that call. A value stored to outlast an evaluation step, in a variable
//   or in a new pair, is therefore a copy of such a cell (lasting_value).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace lisp {

enum class CellType : std::int32_t {
    Error = 0,  // a string or symbol whose text could not be allocated; also a released cell
    Cons = 1,
    String = 2,
    Symbol = 3,
    Integer = 4,
};

struct Symbol;
class LispInterpreter;

struct Cell {
    CellType type;
    std::uint8_t mark;  // 0 unmarked, 1 marked by the collector or permanent, or kArgumentMark
    // A cons evaluated as a form: 1 + the number of its arguments, noted by
    // the evaluator (0 until then, and for more than 254).
    std::uint8_t form_length;
    union {
        Cell* car;
        char* text;
        std::int32_t value;
    };
    union {
        Cell* cdr;       // Cons
        Symbol* symbol;  // Symbol: the interned record of its name
    };
};

// Cells outside the pool that carry one native call's arguments.
constexpr std::uint8_t kArgumentMark = 2;

inline bool is_cons(const Cell* c) { return c && c->type == CellType::Cons; }
inline bool is_string(const Cell* c) { return c && c->type == CellType::String; }
inline bool is_symbol(const Cell* c) { return c && c->type == CellType::Symbol; }
inline bool is_integer(const Cell* c) { return c && c->type == CellType::Integer; }

// The integer value of an argument taken "by value": nil and every
// non-integer cell count as 0.
inline std::int32_t int_value(const Cell* c) { return is_integer(c) ? c->value : 0; }

inline Cell* car(const Cell* c) { return is_cons(c) ? c->car : nullptr; }
inline Cell* cdr(const Cell* c) { return is_cons(c) ? c->cdr : nullptr; }

namespace detail {
// The permanent integers 0..255 (see init_small_integers).
inline Cell small_integers[256];
Cell* make_pool_integer(LispInterpreter& interpreter, std::int32_t v);
}  // namespace detail

// Constructors. Each takes a cell from the pool of the interpreter it is
// given and returns nil when that pool is exhausted; a String or Symbol whose
// text cannot be allocated comes back with type Error. A Symbol is interned
// in that interpreter's symbol table.
Cell* new_cell(LispInterpreter& interpreter);
// Inline: arithmetic and comparisons answer with it all the time.
inline Cell* make_integer(LispInterpreter& interpreter, std::int32_t v) {
    if (static_cast<std::uint32_t>(v) <= 255) return &detail::small_integers[v];
    return detail::make_pool_integer(interpreter, v);
}
Cell* make_cons(LispInterpreter& interpreter, Cell* car, Cell* cdr);
Cell* make_string(LispInterpreter& interpreter, std::string_view text);
// A string token with its quotes and escapes; length 0 means up to the NUL.
Cell* make_string_from_token(LispInterpreter& interpreter, const char* token, std::size_t length);
Cell* make_symbol(LispInterpreter& interpreter, const char* token, std::size_t length);

// The shared true value (the permanent integer 1).
inline Cell* t_cell() { return &detail::small_integers[1]; }
// Permanent integer cell for 0..255.
inline Cell* small_integer(unsigned v) { return &detail::small_integers[v & 0xFF]; }

// Deep copy: conses copied, texts duplicated, integers made into new pool
// cells. Safe for structure of any depth.
Cell* copy_tree(LispInterpreter& interpreter, const Cell* cell);
// Number of conses along the cdr chain. Inline: every call counts its
// arguments.
inline int list_length(const Cell* list) {
    int n = 0;
    for (; is_cons(list); list = list->cdr) ++n;
    return n;
}
// Sets mark on the cell and everything reachable, stopping at cells that
// already carry it (so shared and circular structure is safe).
void mark_tree(Cell* cell, std::uint8_t mark);
// Releases an unmarked cell: a Cons releases its car and cdr too; a
// String/Symbol gives its text back; with free_cell the cell returns to the
// interpreter's pool. Cells with mark 1 are left alone.
void release_tree(LispInterpreter& interpreter, Cell* cell, bool free_cell);

// The value to store where it may outlast the evaluation step that has it:
// value itself, or a copy when it is a cell of a native call's arguments.
inline bool is_argument_cell(const Cell* c) { return c && c->mark == kArgumentMark; }
inline Cell* lasting_value(LispInterpreter& interpreter, Cell* value) {
    return is_argument_cell(value) ? copy_tree(interpreter, value) : value;
}

// Builds a list from values in the interpreter's pool; for native code.
class ListBuilder {
public:
    explicit ListBuilder(LispInterpreter& interpreter) : interpreter_(interpreter) {}
    void append(Cell* value);
    Cell* list() const { return head_; }
    bool failed() const { return failed_; }  // the pool refused a cell

private:
    LispInterpreter& interpreter_;
    Cell* head_ = nullptr;
    Cell* tail_ = nullptr;
    bool failed_ = false;
};

// Integers 0..255 are set up here, once per interpreter.
void init_small_integers();

}  // namespace lisp
