// Conditionals, loops, sequencing, short-circuit logic, quoting and
// re-evaluation.
#pragma once

#include "lisp/builtin.h"

namespace builtins {

extern const lisp::BuiltinEntry kControlBuiltins[11];

}  // namespace builtins
