// The shell's own built-ins: key bindings and prefixes, reading a key,
// ending the program, and what the program knows about itself.
#pragma once

#include "lisp/builtin.h"

namespace app {

extern const lisp::BuiltinEntry kShellBuiltins[6];

}  // namespace app
