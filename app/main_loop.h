// The main loop: one key, its binding evaluated, the collector given its
// chance; keys typed meanwhile are the next commands, except after a
// command that ran long, which drops them. Until kill-wex or the end of
// the input.
#pragma once

#include "lisp/interpreter.h"

namespace screen {
class Window;
}

namespace app {

// A command that runs longer than this has the keys typed meanwhile dropped.
constexpr int kLongCommandMs = 500;
// A prefix key (Esc) waits this long for its second key, then lapses.
constexpr int kPrefixLapseMs = 1000;

struct AppState;
class KeyMap;

// Runs one key as the loop does: look it up under the pending prefix (which
// is cleared), start a fresh message row, evaluate, check the collector.
// The display is updated once, at the end (see flush_before_wait.h).
void run_key(lisp::LispInterpreter& interpreter, AppState& state, const KeyMap& keys, int key);

// Runs until the quit flag is set or no key can be read any more.
void run_main_loop(lisp::LispInterpreter& interpreter, AppState& state, const KeyMap& keys);

}  // namespace app
