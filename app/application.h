// The program: start-up, the run, tear-down.
#pragma once

#include <span>

#include "lisp/builtin.h"

namespace lisp {
class LispInterpreter;
}

namespace app {

struct CommandLine;

constexpr const char* kBanner = "wex.exe  build #322 (Tue Mar  5 16:55:37 UTC 1996)";
constexpr int kInitialCells = 12000;

// Exit codes.
constexpr int kExitOk = 0;
constexpr int kExitNoInterpreter = 2;
constexpr int kExitNoInitFile = 3;

// The whole run, with every built-in of registry (the program composes it
// from the families of every folder, above this one).
int run(int argc, char** argv, std::span<const lisp::BuiltinEntry> registry);

// Loads the -f files in command-line order and writes the warnings of the
// command line (a -f without a file name, a third directory) to the
// standard error stream.
void load_command_line_files(lisp::LispInterpreter& interpreter, const CommandLine& line);

}  // namespace app
