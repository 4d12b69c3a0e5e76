// The window and screen commands: scripts make their own windows, print
// into any window by its number, read a line of input, show a message, and
// ask for the layout size. Window numbers index the program's window table
// (0 left panel, 1 right panel, 2 background, 3 message area, 4..19 free);
// a number outside it or an empty entry makes a command do nothing.
#pragma once

#include <optional>

#include "lisp/builtin.h"
#include "screen/backend.h"

namespace commands {

extern const lisp::BuiltinEntry kWindowCommands[11];

// The terminal's size now: from the open screen, else from the terminal
// the program runs in; nothing when neither answers.
std::optional<screen::ScreenSize> terminal_size();

}  // namespace commands
