// setq, defvar, let, let* and prog.
#pragma once

#include "lisp/builtin.h"

namespace lisp {

extern const BuiltinEntry kBindingBuiltins[5];

}  // namespace lisp
