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
// have to be evaluated.
Cell* apply(LispInterpreter& interpreter, const char* name, Cell* args, int count, bool evaluate);

// Hooks called by native code. Every call passes its arguments in a frame
// of its own level (the text copied there; see argument_frame.h): a hook
// that causes another hook call, however deep, keeps its own arguments.
// The answer stays valid until the next such call at the same level.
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
