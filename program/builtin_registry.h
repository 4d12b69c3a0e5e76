// The registry of every built-in of the program: the interpreter's own
// families and those of the built-in library, the panel and window commands
// and the shell. Composed here, above every folder whose families it joins,
// and handed down to the running program and to the interpreter.
#pragma once

#include <span>

#include "lisp/builtin.h"

namespace program {

// Every row, in registry order: byte order of the names, except that
// "string!=" stands before "string".
std::span<const lisp::BuiltinEntry> builtin_registry();

// True when a comes before b in registry order.
bool registry_order(const char* a, const char* b);

}  // namespace program
