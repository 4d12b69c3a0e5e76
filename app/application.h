// The program: start-up, the run, tear-down.
#pragma once

namespace app {

constexpr const char* kBanner = "wex.exe  build #322 (Tue Mar  5 16:55:37 UTC 1996)";
constexpr int kInitialCells = 12000;

// Exit codes.
constexpr int kExitOk = 0;
constexpr int kExitNoInterpreter = 2;
constexpr int kExitNoInitFile = 3;

int run(int argc, char** argv);

}  // namespace app
