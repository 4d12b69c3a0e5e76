// File-system built-ins: directory listing, copying, removal, creation,
// renaming, status and attribute bits.
#pragma once

#include "lisp/builtin.h"

namespace builtins {

extern const lisp::BuiltinEntry kFileBuiltins[12];

}  // namespace builtins
