/*
 * Cells are made, copied, marked and released here, with texts taken from the interpreter's
 * registry and cells from its pool. The constructors for strings and symbols meet in one helper
 * that turns a refused text into an Error cell. Copying, marking and releasing walk structure with
 * an explicit work stack instead of recursion, so deep lists do not use up the native stack. The
 * mark ties them together: it stops the marking walk, shields permanent and reachable cells from
 * release, and tells a native call's argument cells from the rest.
 */
#include "lisp/cell.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "lisp/interpreter.h"
#include "lisp/message.h"
#include "lisp/messages.h"
#include "util/dbcs.h"

namespace lisp {

namespace {

// The cell takes over text, which must come from this interpreter's registry, as release_tree
// gives it back there. A null text means the registry refused it, and the answer is an Error cell
// instead of nil.
Cell* make_text_cell(LispInterpreter& interpreter, CellType type, char* text) {
    Cell* cell = new_cell(interpreter);
    if (!cell) return nullptr;
    cell->mark = 0;
    cell->cdr = nullptr;
    if (!text) {
        cell->type = CellType::Error;
        cell->text = nullptr;
        return cell;
    }
    cell->type = type;
    cell->text = text;
    // The record shares its storage with cdr, so this replaces the nil set above.
    if (type == CellType::Symbol) cell->symbol = interpreter.symbols().intern(text);
    return cell;
}

int hex_digit_value(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = util::ascii_upper(c);
    if (c >= 'A' && c <= 'Z') return c - 55;
    return 0;
}

// Processes the escape after a backslash at token[i] (token[i] is the byte
// after the backslash). Appends the byte to out and returns the index after
// the escape; sets ended when a quote or the end of the text closed it.
std::size_t unescape(const char* token, std::size_t i, char*& out, bool& ended) {
    auto c = static_cast<unsigned char>(token[i]);
    switch (c) {
    case 'a': *out++ = 7; return i + 1;
    case 'b': *out++ = 8; return i + 1;
    case 'f': *out++ = 12; return i + 1;
    case 'n': *out++ = 10; return i + 1;
    case 'r': *out++ = 13; return i + 1;
    case 't': *out++ = 9; return i + 1;
    case 'v': *out++ = 11; return i + 1;
    case '0': *out++ = 0; return i + 1;
    case 'x': {
        int value = 0;
        std::size_t k = i + 1;
        for (int digit = 0; digit < 2; ++digit) {
            auto d = static_cast<unsigned char>(token[k]);
            if (d == '\0' || d == '"') {
                ended = true;  // the missing digits count 0
                // A single digit counts as the high one: \x4 before the closing quote gives 4 * 16
                // = 64. The index stays on the quote or NUL.
                value *= (digit == 0) ? 256 : 16;
                break;
            }
            value = value * 16 + hex_digit_value(d);
            ++k;
        }
        *out++ = static_cast<char>(value & 0xFF);
        return k;
    }
    case 'C':
        // \C-a gives 1: 'a' is 0x61, masking with 0x5F makes it 0x41, and 64 is taken off. When no
        // dash and character follow, the escape is a plain C and the rest is read as ordinary
        // text.
        if (token[i + 1] == '-' && token[i + 2] != '\0' && token[i + 2] != '"') {
            auto ch = static_cast<unsigned char>(token[i + 2]);
            *out++ = static_cast<char>(((ch & 0x5F) - 64) & 0xFF);
            return i + 3;
        }
        *out++ = 'C';
        return i + 1;
    default:
        *out++ = static_cast<char>(c);
        return i + 1;
    }
}

Cell* copy_atom(LispInterpreter& interpreter, const Cell* source) {
    switch (source->type) {
    case CellType::String:
    case CellType::Symbol: {
        const char* text = source->text ? source->text : "";
        // Each cell owns its text, so the copy needs a block of its own; a shared one would be
        // given back once for each cell.
        return make_text_cell(interpreter, source->type, interpreter.texts().limalloc_copy(text, std::strlen(text)));
    }
    case CellType::Integer: {
        Cell* cell = new_cell(interpreter);
        if (!cell) return nullptr;
        *cell = *source;
        // An argument's integer is copied as the permanent cells are.
        if (cell->mark == kArgumentMark) cell->mark = 1;
        return cell;
    }
    case CellType::Error:
    case CellType::Cons:
        break;
    }
    if (static_cast<int>(source->type) > 4) lisp_message(1, "%s", msg::kCopyObjectInternal.c_str());
    Cell* cell = new_cell(interpreter);
    if (!cell) return nullptr;
    *cell = *source;
    return cell;
}

}  // namespace

// Mark 1 makes release_tree pass over these cells, and the collector resets marks only in the
// pool, so they keep it.
void init_small_integers() {
    for (unsigned i = 0; i < 256; ++i) {
        Cell& cell = detail::small_integers[i];
        cell.type = CellType::Integer;
        cell.value = static_cast<std::int32_t>(i);
        cell.cdr = nullptr;
        cell.mark = 1;
    }
}

Cell* new_cell(LispInterpreter& interpreter) { return interpreter.pool().malloc(); }

Cell* detail::make_pool_integer(LispInterpreter& interpreter, std::int32_t v) {
    Cell* cell = new_cell(interpreter);
    if (!cell) return nullptr;
    cell->type = CellType::Integer;
    cell->mark = 0;
    cell->value = v;
    cell->cdr = nullptr;
    return cell;
}

Cell* make_cons(LispInterpreter& interpreter, Cell* head, Cell* tail) {
    // Argument cells live only as long as their native call, so a pair gets copies of them.
    // copy_tree calls back into make_cons, but with two nils, which need no copy, so the recursion
    // ends there.
    head = lasting_value(interpreter, head);
    tail = lasting_value(interpreter, tail);
    Cell* cell = new_cell(interpreter);
    if (!cell) return nullptr;
    cell->type = CellType::Cons;
    cell->mark = 0;
    cell->form_length = 0;
    cell->car = head;
    cell->cdr = tail;
    return cell;
}

Cell* make_string(LispInterpreter& interpreter, std::string_view text) {
    return make_text_cell(interpreter, CellType::String, interpreter.texts().limalloc_copy(text.data(), text.size()));
}

Cell* make_string_from_token(LispInterpreter& interpreter, const char* source, std::size_t length) {
    if (length == 0) length = std::strlen(source);
    // The escapes may step differently from the tokenizer over the bytes
    // after a backslash ("\\x" takes two of any kind), so the closing quote
    // they find may lie past the token: scan only the token's own bytes.
    const std::string bounded(source, length);
    const char* token = bounded.c_str();
    // The decoded text always fits: each escape reads at least two bytes and writes one, and the
    // opening quote is dropped.
    auto* text = static_cast<char*>(interpreter.texts().limalloc(length + 1));
    if (!text) return make_text_cell(interpreter, CellType::String, nullptr);
    char* out = text;
    std::size_t i = 1;  // after the opening quote
    bool ended = false;
    while (!ended && token[i] != '\0' && token[i] != '"') {
        // Both bytes of a double-byte character are copied together, because the second may have
        // the value of a backslash and would otherwise start an escape.
        if (util::is_lead_byte(token[i]) && token[i + 1] != '\0') {
            *out++ = token[i++];
            *out++ = token[i++];
        } else if (token[i] == '\\' && token[i + 1] != '\0') {
            i = unescape(token, i + 1, out, ended);
        } else {
            *out++ = token[i++];
        }
    }
    *out = '\0';
    return make_text_cell(interpreter, CellType::String, text);
}

Cell* make_symbol(LispInterpreter& interpreter, const char* token, std::size_t length) {
    if (length == 0) length = std::strlen(token);
    return make_text_cell(interpreter, CellType::Symbol, interpreter.texts().limalloc_copy(token, length));
}

Cell* copy_tree(LispInterpreter& interpreter, const Cell* cell) {
    Cell* result = nullptr;
    // Each entry pairs a source with the slot that receives its copy, so a cons can be linked
    // before its parts exist.
    std::vector<std::pair<const Cell*, Cell**>> work{{cell, &result}};
    while (!work.empty()) {
        auto [source, target] = work.back();
        work.pop_back();
        if (!source) {
            *target = nullptr;
        } else if (source->type == CellType::Cons) {
            Cell* copy = make_cons(interpreter, nullptr, nullptr);
            *target = copy;
            // When the pool is exhausted the slot stays nil and everything below this cons is
            // skipped; the caller gets a shortened copy, not an error.
            if (!copy) continue;
            work.emplace_back(source->cdr, &copy->cdr);
            work.emplace_back(source->car, &copy->car);
        } else {
            *target = copy_atom(interpreter, source);
        }
    }
    return result;
}

void mark_tree(Cell* cell, std::uint8_t mark) {
    std::vector<Cell*> work{cell};
    while (!work.empty()) {
        Cell* c = work.back();
        work.pop_back();
        // Walk the cdr chain in place; only cars go on the stack.
        while (c && c->mark != mark) {
            // The mark is set before moving on, which is what ends the walk on circular lists.
            c->mark = mark;
            // Only a cons has a cdr to follow; in a symbol the same storage holds its interned
            // record.
            if (c->type != CellType::Cons) break;
            if (c->car && c->car->mark != mark) work.push_back(c->car);
            c = c->cdr;
        }
    }
}

// With free_cell false, texts are given back but the cells stay out of the pool. The collector
// clears the car and cdr of a dead cons before calling this, so that each call there frees just
// one cell and its sweep reaches the others by itself.
void release_tree(LispInterpreter& interpreter, Cell* cell, bool free_cell) {
    std::vector<Cell*> work{cell};
    while (!work.empty()) {
        Cell* c = work.back();
        work.pop_back();
        if (!c || c->mark != 0) continue;
        if (c->type == CellType::Cons) {
            // Both parts are read before the cons itself may go back to the pool.
            work.push_back(c->car);
            work.push_back(c->cdr);
        } else if (c->type == CellType::String || c->type == CellType::Symbol) {
            interpreter.texts().lifree(c->text);
            c->text = nullptr;
        }
        if (free_cell) interpreter.pool().free(c);
    }
}

// The value passes through make_cons, so an argument cell is stored as a copy. After a refusal the
// list keeps its earlier elements and later appends may still succeed, so a caller must ask
// failed() to learn that an element is absent.
void ListBuilder::append(Cell* value) {
    Cell* node = make_cons(interpreter_, value, nullptr);
    if (!node) {
        failed_ = true;
        return;
    }
    if (tail_) tail_->cdr = node;
    else head_ = node;
    tail_ = node;
}

}  // namespace lisp
