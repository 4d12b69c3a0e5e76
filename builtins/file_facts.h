// File facts beyond the catalogue, with sizes of 64 bits and dates of any
// year (see lisp_quantities.h): the size and date forms the panels show,
// a file's status, why a path cannot be read, and "~" in a typed path.
#pragma once

#include "lisp/builtin.h"

namespace builtins {

extern const lisp::BuiltinEntry kFileFactBuiltins[6];

}  // namespace builtins
