// Panel commands beyond the catalogue: what the cursor entry is, with its
// 64-bit size and full date (builtins/lisp_quantities.h), what a panel
// holds, the quick jump's search by the start of a name, and the panel's
// order, reversed or not.
#pragma once

#include "lisp/builtin.h"

namespace commands {

extern const lisp::BuiltinEntry kEntryCommands[5];

}  // namespace commands
