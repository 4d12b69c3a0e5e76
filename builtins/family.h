// What every family file of built-ins works with: the handler's types and
// the row of its table (see lisp/builtin.h).
#pragma once

#include "lisp/builtin.h"
#include "lisp/message.h"

namespace builtins {

using lisp::BuiltinEntry;
using lisp::Cell;
using lisp::FunctionKind;
using lisp::kAnyArity;
using lisp::LispInterpreter;

}  // namespace builtins
