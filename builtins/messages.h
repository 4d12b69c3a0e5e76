// Japanese message texts of the built-in library (code page 932 at run time).
#pragma once

#include "util/message_text.h"

namespace builtins::msg {

extern const util::MessageText kListNeedsArguments;

}  // namespace builtins::msg
