// Gives the terminal back however the program ends: at exit, on SIGTERM,
// SIGHUP, SIGINT and SIGQUIT, and on a crash signal (SIGSEGV, SIGBUS,
// SIGFPE, SIGILL, SIGABRT). The handler restores the terminal modes and
// sends the sequence that leaves the full-screen mode, on SIGTERM, SIGHUP
// and SIGINT removes the trees registered for it (util/signal_cleanup.h),
// then the program dies of the same signal through the default action.
//
// A stop (SIGTSTP) gives it back too, and the continuation takes it again.
//
// Everything the handlers need is prepared beforehand, so that they only
// call write, tcsetattr and what stopping takes.
#pragma once

#include <termios.h>

#include <string_view>

namespace screen {

// modes: the terminal modes to put back on input_fd (nullptr: none);
// leave: the bytes that end full-screen mode, written to output_fd.
//
// A stop (SIGTSTP) gives the terminal back the same way; when the program
// continues, the modes it had when the guard was armed and the bytes enter
// take the terminal again, and resumed_after_stop() answers true once: the
// screen was lost meanwhile and has to be drawn whole.
void arm_terminal_guard(const termios* modes, int input_fd, int output_fd, std::string_view leave,
                        std::string_view enter);
bool resumed_after_stop();
// While the terminal is handed to another program there is nothing to give back.
void set_terminal_guard_active(bool active);
// True while armed, when the program may stop itself (SIGTSTP) and be
// brought back: the shell that started it did not ignore the signal, as
// one without job control does.
bool stop_allowed();
// The terminal was given back in the ordinary way; the previous signal
// handlers return.
void disarm_terminal_guard();

}  // namespace screen
