// Marks set by name: after a file operation the entries that were not
// done stay marked and the done ones are not. The names come as the
// operation answered them (full paths; the last component counts), and
// nothing is extracted from an archive to compare them.
#pragma once

#include "lisp/builtin.h"

namespace commands {

extern const lisp::BuiltinEntry kMarkCommands[1];

}  // namespace commands
