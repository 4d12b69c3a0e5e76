// Builds cell trees from the tokens of the interpreter's current tokenizer.
#pragma once

#include "lisp/builtin.h"

namespace lisp {

// Reads one expression at the current token. Clears parse_error first and
// sets it on a syntax error (the caller then stops reading).
Cell* read_expression(LispInterpreter& interpreter);

// Reads the first expression of a text with a tokenizer of its own; the
// interpreter's current tokenizer is restored afterwards. trailing is set
// when tokens follow the expression.
Cell* read_from_string(LispInterpreter& interpreter, const char* text, bool* trailing = nullptr);

extern const BuiltinEntry kReaderBuiltins[1];

}  // namespace lisp
