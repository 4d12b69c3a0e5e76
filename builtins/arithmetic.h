// Integer arithmetic, bitwise logic, shifts, comparisons and the numeric and
// type predicates.
#pragma once

#include "lisp/builtin.h"

namespace builtins {

extern const lisp::BuiltinEntry kArithmeticBuiltins[41];

}  // namespace builtins
