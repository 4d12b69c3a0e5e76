// Path texts edited as strings, without touching the file system: the
// directory part and the last name, trailing separators, separator
// direction, and "." and ".." segments.
#pragma once

#include "lisp/builtin.h"

namespace builtins {

extern const lisp::BuiltinEntry kPathStringBuiltins[7];

}  // namespace builtins
