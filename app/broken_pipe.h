// A reader that goes away (a closed pipe) must never end wex: a write to it
// fails with EPIPE instead of killing the process.
#pragma once

namespace app {

// Catches SIGPIPE with a handler that does nothing. A caught signal, unlike
// an ignored one, is back to its default in every program wex starts, so
// the programs behave as they would from a shell.
void survive_broken_pipes();

}  // namespace app
