// Measuring built-ins (elapsed time of a form) and the collection request.
#pragma once

#include "lisp/builtin.h"

namespace builtins {

extern const lisp::BuiltinEntry kTimingBuiltins[3];

}  // namespace builtins
