/*
 * Implements the list built-ins as handlers that take a list of argument cells, and binds them to
 * their Lisp names in one table. Accessors walk the conses they are given and return a cell from
 * inside the argument, so the result shares structure with it. In contrast, reverse and append
 * change only the copies they get from copy_tree. An accessor that has to step through something
 * other than a cons gives nil, a null Cell pointer, without a message; list and append do report
 * unusable arguments.
 */
#include "builtins/list.h"

#include <cstring>
#include <vector>

#include "builtins/family.h"
#include "builtins/messages.h"
#include "lisp/message.h"

namespace builtins {

namespace {

// The letters between c and r of an accessor name, applied right to left;
// any step on a value that is not a pair gives nil.
template <std::size_t N>
struct AccessPath {
    // N counts the literal's terminating zero, which is copied along, so bi_access can find the
    // length with strlen.
    char letters[N]{};
    constexpr AccessPath(const char (&text)[N]) {  // NOLINT: implicit for template arguments
        for (std::size_t i = 0; i < N; ++i) letters[i] = text[i];
    }
};

// The path is a template argument, so one function body yields a separate handler for each
// accessor name, all with the signature the table needs.
template <AccessPath Path>
Cell* bi_access(LispInterpreter&, Cell* args, int) {
    Cell* x = lisp::car(args);
    // For "add" on (1 2 3) the index runs 2, 1, 0: d gives (2 3), d gives (3), a gives 3. The test
    // i-- > 0 lets the unsigned index stop after 0 without wrapping inside the body.
    for (std::size_t i = std::strlen(Path.letters); i-- > 0;) {
        if (!lisp::is_cons(x)) return nullptr;
        x = Path.letters[i] == 'a' ? x->car : x->cdr;
    }
    return x;
}

// The element after n cdr steps (fifth to tenth).
template <int Steps>
Cell* bi_element(LispInterpreter&, Cell* args, int) {
    Cell* x = lisp::car(args);
    // Steps is one less than the position: fifth uses 4, and four cdr steps reach the cons that
    // holds the fifth element.
    for (int i = 0; i < Steps; ++i) {
        if (!lisp::is_cons(x)) return nullptr;
        x = x->cdr;
    }
    return lisp::car(x);
}

// The cons at index n of list (nil when there is none or n is negative).
Cell* nth_cons(Cell* args) {
    std::int32_t n = lisp::int_value(lisp::car(args));
    Cell* x = lisp::car(lisp::cdr(args));
    if (!lisp::is_cons(x)) return nullptr;
    // With n = 2 and (a b c), two steps reach the cons holding c. A negative n gives nil at once
    // instead of being counted down. The check after each step keeps x a cons, so the next x->cdr
    // and the returned value are valid.
    while (n != 0) {
        if (n < 0) return nullptr;
        --n;
        x = x->cdr;
        if (!lisp::is_cons(x)) return nullptr;
    }
    return x;
}

Cell* bi_nth(LispInterpreter&, Cell* args, int) { return lisp::car(nth_cons(args)); }
Cell* bi_nthcdr(LispInterpreter&, Cell* args, int) { return lisp::cdr(nth_cons(args)); }

Cell* bi_cons(LispInterpreter& interpreter, Cell* args, int) {
    return lisp::make_cons(interpreter, lisp::car(args), lisp::car(lisp::cdr(args)));
}

Cell* bi_list(LispInterpreter&, Cell* args, int count) {
    if (count == 0) {
        lisp::lisp_message(1, "%s", msg::kListNeedsArguments.c_str());
        return nullptr;
    }
    // The argument list already has the wanted shape, so it becomes the result itself and no new
    // cons is made.
    return args;
}

Cell* bi_length(LispInterpreter& interpreter, Cell* args, int) {
    Cell* x = lisp::car(args);
    // Counts bytes, not characters: a double-byte character adds two.
    if (lisp::is_string(x)) return lisp::make_integer(interpreter, static_cast<std::int32_t>(std::strlen(x->text)));
    if (lisp::is_cons(x)) return lisp::make_integer(interpreter, lisp::list_length(x));
    // Nil lands here as well as numbers and other atoms, so the length of an empty list is 0.
    return lisp::make_integer(interpreter, 0);
}

// Returns the last cons, not the element in it: (1 2 3) gives (3), and the dotted (1 2 . 3) gives
// (2 . 3). The cell belongs to the argument and is not a copy.
Cell* bi_last(LispInterpreter&, Cell* args, int) {
    Cell* x = lisp::car(args);
    if (!lisp::is_cons(x)) return nullptr;
    while (lisp::is_cons(x->cdr)) x = x->cdr;
    return x;
}

// Keeps the conses of the copy in their order and only refills their car fields from the back of
// the vector. For (1 2 3) the vector holds 1, 2, 3 and the second walk stores 3, 2, 1. Both walks
// visit the same conses, so the vector cannot run out before the second one ends. The cdr fields
// are not touched, so a dotted tail stays at the end.
Cell* bi_reverse(LispInterpreter& interpreter, Cell* args, int) {
    Cell* copy = lisp::copy_tree(interpreter, lisp::car(args));
    std::vector<Cell*> elements;
    elements.reserve(static_cast<std::size_t>(lisp::list_length(copy)));
    for (Cell* x = copy; lisp::is_cons(x); x = x->cdr) elements.push_back(x->car);
    for (Cell* x = copy; lisp::is_cons(x); x = x->cdr) {
        x->car = elements.back();
        elements.pop_back();
    }
    return copy;
}

// Copies each argument, the final one included, before linking, so storing into last->cdr changes
// no list of the caller. For (1), (2 3) and (4) the result grows from (1) to (1 2 3) to (1 2 3 4).
Cell* bi_append(LispInterpreter& interpreter, Cell* args, int count) {
    if (count < 2) {
        lisp::lisp_message(1, "(append <dest-list> <list> ...)\n");
        return nullptr;
    }
    Cell* result = lisp::copy_tree(interpreter, args->car);
    if (!result) return nullptr;
    Cell* last = result;
    for (Cell* rest = args->cdr; lisp::is_cons(rest); rest = rest->cdr) {
        Cell* piece = lisp::copy_tree(interpreter, rest->car);
        // Nil is no cons either, so an empty list after the first argument ends the call with the
        // usage message and a nil result.
        if (!lisp::is_cons(piece)) {
            lisp::lisp_message(1, "(append <dest-list> <list> <list> ...)\n");
            return nullptr;
        }
        if (!lisp::is_cons(last)) return nullptr;  // a first argument that is no list
        while (lisp::is_cons(last->cdr)) last = last->cdr;
        // last stays on the old end until the next round, which walks on from there through the
        // piece just added and not from the head of result.
        last->cdr = piece;
    }
    return result;
}

}  // namespace

// The bound 49 is repeated in list.h and must change with the rows. first, second, third, fourth
// and rest share the handlers of car, cadr, caddr, cadddr and cdr. The rows without kRepeatable
// are append, cons and reverse, which build conses, and list, which hands out its argument cells.
const BuiltinEntry kListBuiltins[49] = {
    {"append", FunctionKind::Builtin, kAnyArity, bi_append},
    {"caaaar", FunctionKind::Builtin, 1, bi_access<"aaaa">, lisp::kRepeatable},
    {"caaadr", FunctionKind::Builtin, 1, bi_access<"aaad">, lisp::kRepeatable},
    {"caaar", FunctionKind::Builtin, 1, bi_access<"aaa">, lisp::kRepeatable},
    {"caadar", FunctionKind::Builtin, 1, bi_access<"aada">, lisp::kRepeatable},
    {"caaddr", FunctionKind::Builtin, 1, bi_access<"aadd">, lisp::kRepeatable},
    {"caadr", FunctionKind::Builtin, 1, bi_access<"aad">, lisp::kRepeatable},
    {"caar", FunctionKind::Builtin, 1, bi_access<"aa">, lisp::kRepeatable},
    {"cadaar", FunctionKind::Builtin, 1, bi_access<"adaa">, lisp::kRepeatable},
    {"cadadr", FunctionKind::Builtin, 1, bi_access<"adad">, lisp::kRepeatable},
    {"cadar", FunctionKind::Builtin, 1, bi_access<"ada">, lisp::kRepeatable},
    {"caddar", FunctionKind::Builtin, 1, bi_access<"adda">, lisp::kRepeatable},
    {"cadddr", FunctionKind::Builtin, 1, bi_access<"addd">, lisp::kRepeatable},
    {"caddr", FunctionKind::Builtin, 1, bi_access<"add">, lisp::kRepeatable},
    {"cadr", FunctionKind::Builtin, 1, bi_access<"ad">, lisp::kRepeatable},
    {"car", FunctionKind::Builtin, 1, bi_access<"a">, lisp::kRepeatable},
    {"cdaaar", FunctionKind::Builtin, 1, bi_access<"daaa">, lisp::kRepeatable},
    {"cdaadr", FunctionKind::Builtin, 1, bi_access<"daad">, lisp::kRepeatable},
    {"cdaar", FunctionKind::Builtin, 1, bi_access<"daa">, lisp::kRepeatable},
    {"cdadar", FunctionKind::Builtin, 1, bi_access<"dada">, lisp::kRepeatable},
    {"cdaddr", FunctionKind::Builtin, 1, bi_access<"dadd">, lisp::kRepeatable},
    {"cdadr", FunctionKind::Builtin, 1, bi_access<"dad">, lisp::kRepeatable},
    {"cdar", FunctionKind::Builtin, 1, bi_access<"da">, lisp::kRepeatable},
    {"cddaar", FunctionKind::Builtin, 1, bi_access<"ddaa">, lisp::kRepeatable},
    {"cddadr", FunctionKind::Builtin, 1, bi_access<"ddad">, lisp::kRepeatable},
    {"cddar", FunctionKind::Builtin, 1, bi_access<"dda">, lisp::kRepeatable},
    {"cdddar", FunctionKind::Builtin, 1, bi_access<"ddda">, lisp::kRepeatable},
    {"cddddr", FunctionKind::Builtin, 1, bi_access<"dddd">, lisp::kRepeatable},
    {"cdddr", FunctionKind::Builtin, 1, bi_access<"ddd">, lisp::kRepeatable},
    {"cddr", FunctionKind::Builtin, 1, bi_access<"dd">, lisp::kRepeatable},
    {"cdr", FunctionKind::Builtin, 1, bi_access<"d">, lisp::kRepeatable},
    {"cons", FunctionKind::Builtin, 2, bi_cons},
    {"eighth", FunctionKind::Builtin, 1, bi_element<7>, lisp::kRepeatable},
    {"fifth", FunctionKind::Builtin, 1, bi_element<4>, lisp::kRepeatable},
    {"first", FunctionKind::Builtin, 1, bi_access<"a">, lisp::kRepeatable},
    {"fourth", FunctionKind::Builtin, 1, bi_access<"addd">, lisp::kRepeatable},
    {"last", FunctionKind::Builtin, 1, bi_last, lisp::kRepeatable},
    {"length", FunctionKind::Builtin, 1, bi_length, lisp::kRepeatable},
    {"list", FunctionKind::Builtin, kAnyArity, bi_list},
    {"ninth", FunctionKind::Builtin, 1, bi_element<8>, lisp::kRepeatable},
    {"nth", FunctionKind::Builtin, 2, bi_nth, lisp::kRepeatable},
    {"nthcdr", FunctionKind::Builtin, 2, bi_nthcdr, lisp::kRepeatable},
    {"rest", FunctionKind::Builtin, 1, bi_access<"d">, lisp::kRepeatable},
    {"reverse", FunctionKind::Builtin, 1, bi_reverse},
    {"second", FunctionKind::Builtin, 1, bi_access<"ad">, lisp::kRepeatable},
    {"seventh", FunctionKind::Builtin, 1, bi_element<6>, lisp::kRepeatable},
    {"sixth", FunctionKind::Builtin, 1, bi_element<5>, lisp::kRepeatable},
    {"tenth", FunctionKind::Builtin, 1, bi_element<9>, lisp::kRepeatable},
    {"third", FunctionKind::Builtin, 1, bi_access<"add">, lisp::kRepeatable},
};

}  // namespace builtins
