// Evaluation: what each cell evaluates to, function calls (built-in or
// defined with defun), and the entry points through which native code calls
// Lisp. Errors never abort: they are reported and the failing step yields
// nil.
#pragma once

#include <cstdint>

#include "lisp/builtin.h"
#include "lisp/text_trace.h"

namespace lisp {

Cell* eval(LispInterpreter& interpreter, Cell* x);

// Calls the function called name; evaluate says whether the arguments still
// have to be evaluated. Names given to apply, the hook calls and the lookups
// below are a symbol's text or a static text, never a transient buffer: the
// tables remember them by address.
Cell* apply(LispInterpreter& interpreter, const char* name, Cell* args, int count, bool evaluate);

// Hooks called by native code, with their arguments in the interpreter's
// scratch cells (reused by the next call; text is copied there).
Cell* call_with_string(LispInterpreter& interpreter, const char* function, const char* text);
// With trace, the call notes there what it did with the text (see
// text_trace.h).
Cell* call_with_string_and_integer(LispInterpreter& interpreter, const char* function, const char* text,
                                   std::int32_t n, TextTrace* trace = nullptr);

// Evaluates the forms of a body in order; the value of the last (nil for none).
Cell* eval_body(LispInterpreter& interpreter, Cell* body);

// Stops the evaluation in progress: every eval yields nil until the
// outermost one has returned. The message is reported once.
void stop_evaluation(LispInterpreter& interpreter, const char* message);

extern const BuiltinEntry kEvaluatorBuiltins[4];

}  // namespace lisp
