// Where the executable lives: its init file is read from there.
#pragma once

#include <string>

namespace app {

// The directory of argv0 with a trailing '/': taken from argv0 when it holds
// a '/', else from the first executable match on PATH, with symbolic links
// resolved; /proc/self/exe when neither works; empty when nothing does.
// path_variable is the value of PATH (may be null).
std::string find_exe_directory(const char* argv0, const char* path_variable);

}  // namespace app
