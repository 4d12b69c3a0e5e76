// Process built-ins: the environment, running programs, and capturing
// their output into the message window.
#pragma once

#include "lisp/builtin.h"

namespace builtins {

extern const lisp::BuiltinEntry kProcessBuiltins[5];

}  // namespace builtins
