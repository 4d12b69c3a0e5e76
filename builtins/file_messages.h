// Japanese message texts of the file, process and timing built-ins (code
// page 932 at run time).
#pragma once

#include "util/message_text.h"

namespace builtins::msg {

// printf format for the standard error stream, with an unsigned long.
extern const util::MessageText kElapsedTime;
// Error text after "name: " when copy-file is asked to copy a file onto itself.
extern const util::MessageText kSameFile;
// Error text after "redirect: " while there is no message window to show output in.
extern const util::MessageText kNoMessageWindow;

}  // namespace builtins::msg
