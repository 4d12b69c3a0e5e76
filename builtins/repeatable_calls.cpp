// Which built-ins are repeatable: a call depends only on its arguments, the
// variables it reads and the cells they reach, and changes none of them.
// Only built-ins checked one by one are listed; anything that sets,
// defines, changes a cell in place, reads the clock, the environment or
// the file system, or takes input, must never be. Special forms are
// listed for their own part only: the forms they evaluate answer for
// themselves.
#include <algorithm>
#include <iterator>
#include <span>
#include <string_view>

#include "builtins/arithmetic.h"
#include "lisp/builtin.h"
#include "lisp/handler_set.h"

namespace lisp {

namespace {

// In byte order, for the binary search.
constexpr std::string_view kRepeatable[] = {
    "&&",      "and",     "caaaar",  "caaadr",  "caaar",  "caadar",  "caaddr",   "caadr",    "caar",
    "cadaar",  "cadadr",  "cadar",   "caddar",  "cadddr", "caddr",   "cadr",     "car",      "cdaaar",
    "cdaadr",  "cdaar",   "cdadar",  "cdaddr",  "cdadr",  "cdar",    "cddaar",   "cddadr",   "cddar",
    "cdddar",  "cddddr",  "cdddr",   "cddr",    "cdr",    "char",    "cond",     "eighth",   "eq",
    "equal",   "fifth",   "first",   "fourth",  "glob-match", "if",  "index",    "last",     "length",
    "ninth",   "not",     "nth",     "nthcdr",  "or",     "progn",   "quote",    "rest",     "rindex",
    "second",  "seventh", "sixth",   "strchr",  "strcmp", "string!=", "string-tail=", "string/=", "string<",
    "string<=", "string=", "string==", "string>", "string>=", "stristr", "strrchr", "strstr", "tenth",
    "third",   "while",   "||",
};

}  // namespace

bool repeatable_builtin(const BuiltinEntry& row) {
    static const HandlerSet arithmetic{builtins::kArithmeticBuiltins};
    if (arithmetic.contains(row.handler)) return true;
    return std::binary_search(std::begin(kRepeatable), std::end(kRepeatable), std::string_view(row.name));
}

}  // namespace lisp
