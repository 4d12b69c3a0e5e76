// Tab in a prompt: the path before the cursor completed from the file
// system, as a shell completes it. The path is the whole text before the
// cursor when its folder exists, else the last word before it (so "ls /tm"
// completes "/tm"); a leading "~" expands to the home folder. Relative
// paths start in the current directory (the active panel's).
#pragma once

#include "screen/line_editor.h"

namespace commands {

class PathCompleter : public screen::Completer {
public:
    // One name that fits: it is put in, a directory with "/" after it.
    // Several: as much as they share is put in, and they are the choices
    // (directories with "/"), in byte order. Names starting with "." only
    // when the typed part does.
    screen::Completion complete(std::string_view text, int cursor) override;
};

}  // namespace commands
