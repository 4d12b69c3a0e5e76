// Gives the terminal back however the program ends: at exit, on SIGTERM,
// SIGHUP, SIGINT and SIGQUIT, and on a crash signal (SIGSEGV, SIGBUS,
// SIGFPE, SIGILL, SIGABRT). The handler restores the terminal modes and
// sends the sequence that leaves the full-screen mode, then the program dies
// of the same signal through the default action.
//
// Everything the handler needs is prepared beforehand, so that it only
// calls write and tcsetattr.
#pragma once

#include <termios.h>

#include <string_view>

namespace screen {

// modes: the terminal modes to put back on input_fd (nullptr: none);
// leave: the bytes that end full-screen mode, written to output_fd.
void arm_terminal_guard(const termios* modes, int input_fd, int output_fd, std::string_view leave);
// While the terminal is handed to another program there is nothing to give back.
void set_terminal_guard_active(bool active);
// The terminal was given back in the ordinary way; the previous signal
// handlers return.
void disarm_terminal_guard();

}  // namespace screen
