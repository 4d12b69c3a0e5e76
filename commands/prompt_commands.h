// The prompt: a read-line field that edits like a shell's (beyond the
// catalogue; read-line itself stays as it is).
#pragma once

#include "lisp/builtin.h"

namespace commands {

extern const lisp::BuiltinEntry kPromptCommands[1];

}  // namespace commands
