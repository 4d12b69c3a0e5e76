// Built-ins of the running screen beyond the catalogue: laying the screen
// out again (Ctrl-L) and stopping wex to go back to the shell (Ctrl-Z).
#pragma once

#include "lisp/builtin.h"

namespace app {

extern const lisp::BuiltinEntry kSessionBuiltins[2];

}  // namespace app
