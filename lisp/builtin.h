// Built-in functions: the handler signature, the registry rows, and the one
// shape of an argument check.
//
// The interpreter knows no built-in but its own (the core families named
// below); the program composes the registry and hands it over. Each row
// says what the evaluator may rely on about its handler, so nothing is
// asked of the families that wrote them.
#pragma once

#include "lisp/cell.h"

namespace lisp {

class LispInterpreter;

enum class FunctionKind : int {
    SpecialForm = 0,   // arguments passed unevaluated
    Builtin = 1,       // arguments evaluated first
    UserFunction = 2,  // defined with defun
};

constexpr int kAnyArity = -1;

// What a row promises of its handler (BuiltinEntry::traits, bits or-ed).
enum BuiltinTrait : unsigned {
    // A call depends only on its arguments, the variables it reads and the
    // cells they reach, and changes none of them (what it makes or prints
    // is watched apart, see world_version.h): called again in the same
    // state, it does the same. Special forms promise it for their own part
    // only; the forms they evaluate answer for themselves.
    kRepeatable = 1,
    // Keeps no cell of the argument list it is given once it returns (it
    // may keep or return its elements): the evaluator hands it a list that
    // lives only for the call, which spares most of a computation's pool
    // allocation. A handler that returns its argument list (list) never
    // may.
    kBorrowsArguments = 2,
    // Answers the place (from 1) of the first of its other arguments that
    // its first one ends in, ignoring ASCII case (0 for none; see
    // util/text_endings.h), and looks at its first argument for nothing
    // else. Hook calls note such tests of their text (see text_trace.h).
    kTestsEndings = 4,
};

// Every built-in: (interpreter, argument list, argument count) -> value or nil.
using Handler = Cell* (*)(LispInterpreter& interpreter, Cell* args, int count);

// A row of a family's table. The fields after handler have defaults, so a
// row may stop after its handler.
struct BuiltinEntry {
    const char* name;
    FunctionKind kind;
    int arity;  // kAnyArity or the exact count
    Handler handler;
    unsigned traits = 0;          // BuiltinTrait bits
    const char* usage = nullptr;  // what a failed argcheck reports; none: nothing
};

// The argument at 0-based place n of an argument list; nil past its end.
inline Cell* argument(Cell* args, int n) {
    for (; n > 0; --n) args = cdr(args);
    return car(args);
}

// The one shape of an argument check in a handler:
//     if (!argcheck(interpreter, is_string(name))) return nullptr;
// A failed check reports the usage text of the row that runs (or text, for
// a handler with more than one) through the message channel.
bool argcheck(LispInterpreter& interpreter, bool ok, const char* text = nullptr);

// Reports the usage text of the row that runs (or text) and yields nil: a
// failed check whose test is spelled out in the handler.
Cell* usage_error(LispInterpreter& interpreter, const char* text = nullptr);

}  // namespace lisp
