// What a form printed, as text a script can look at: the captured output
// of the programs it ran, and a text cut into its lines (beyond the
// catalogue; redirect still shows output in the message area).
#pragma once

#include "lisp/builtin.h"

namespace builtins {

extern const lisp::BuiltinEntry kOutputTextBuiltins[2];

}  // namespace builtins
