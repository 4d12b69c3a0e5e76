// The panel commands: the built-ins through which scripts move the cursor,
// mark, sort, reload and redraw the two panels, switch and change
// directories, and ask the panels for names, counts and paths. Each checks
// its arguments, calls the panel, and turns the answer into a Lisp value.
// Before start-up has made the panels they do nothing and answer nil.
#pragma once

#include <cstdint>
#include <optional>

#include "lisp/builtin.h"

namespace commands {

extern const lisp::BuiltinEntry kPanelCommands[29];

// The drive letter a getcwd1 argument names: the first byte of a string
// (upper-cased), 1..26 for A..Z, or the code of an ASCII letter; nothing
// for any other value. nil is handled by the caller.
std::optional<char> drive_letter(const lisp::Cell* argument);

}  // namespace commands
