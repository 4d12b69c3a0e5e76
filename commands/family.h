// What every family file of the commands works with: the handler's types,
// the row of its table (see lisp/builtin.h) and the panels' Directory.
#pragma once

#include "lisp/builtin.h"
#include "lisp/message.h"
#include "panels/directory.h"

namespace commands {

using lisp::BuiltinEntry;
using lisp::Cell;
using lisp::FunctionKind;
using lisp::kAnyArity;
using lisp::LispInterpreter;
using panels::Directory;

}  // namespace commands
