// Built-in functions: the handler signature and the registry rows.
#pragma once

#include <span>

#include "lisp/cell.h"

namespace lisp {

class LispInterpreter;

enum class FunctionKind : int {
    SpecialForm = 0,   // arguments passed unevaluated
    Builtin = 1,       // arguments evaluated first
    UserFunction = 2,  // defined with defun
};

constexpr int kAnyArity = -1;

// Every built-in: (interpreter, argument list, argument count) -> value or nil.
using Handler = Cell* (*)(LispInterpreter& interpreter, Cell* args, int count);

struct BuiltinEntry {
    const char* name;
    FunctionKind kind;
    int arity;  // kAnyArity or the exact count
    Handler handler;
};

// The argument at 0-based place n of an argument list; nil past its end.
inline Cell* argument(Cell* args, int n) {
    for (; n > 0; --n) args = cdr(args);
    return car(args);
}

// Reports a misused built-in's usage text through the message channel and
// answers nil, as every built-in does on misuse.
Cell* report_usage(const char* text);

// Every built-in of the program, in registry order: byte order of the names,
// except that "string!=" stands before "string".
std::span<const BuiltinEntry> builtin_registry();

// True when a comes before b in registry order.
bool registry_order(const char* a, const char* b);

// True for handlers known to keep no cell of the argument list they are
// given once they return (they may keep or return its elements). The
// evaluator hands these a list that lives only for the call, which spares a
// computation most of its pool allocation.
bool borrows_argument_list(Handler handler);

// True for built-ins whose call depends only on its arguments, the
// variables it reads and the cells they reach, and changes none of them
// (what it makes or prints is watched apart, see world_version.h). Called
// again in the same state, such a call does the same.
bool repeatable_builtin(const BuiltinEntry& row);

// True for the built-in whose answer is the place of the first of its other
// arguments that its first one ends in (see first_ending_place), and which
// looks at its first argument for nothing else.
bool tests_text_endings(Handler handler);

}  // namespace lisp
