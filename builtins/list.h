// List construction, access by position, reversal, concatenation, length.
#pragma once

#include "lisp/builtin.h"

namespace builtins {

extern const lisp::BuiltinEntry kListBuiltins[49];

}  // namespace builtins
