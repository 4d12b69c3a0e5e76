// The one message channel.
//
// Every error, usage text and notice for the user passes through
// lisp_message, which decides at each call where it goes: the message
// window, else the last row of the background window, else the standard
// error stream. Nothing is shown while the Lisp variable *quiet-error* is
// non-nil. Internal-consistency messages and statistics bypass the channel
// and go straight to the standard error stream (write_stderr).
#pragma once

#include <string_view>

namespace lisp {

// Where the screen, once it exists, takes messages. Each function answers
// false when its window does not exist (yet).
class MessageTarget {
public:
    virtual ~MessageTarget() = default;
    // Writes the text unchanged into the message window.
    virtual bool write_message_window(const char* text) = 0;
    // Clears the background window's last row and writes the text there
    // (one trailing newline already dropped).
    virtual bool write_background_last_row(const char* text) = 0;
};

void set_message_target(MessageTarget* target);

class LispInterpreter;
// The interpreter whose *quiet-error* the channel obeys (nullptr: none, and
// nothing is held back). The program sets it once its interpreter is ready
// and clears it before the interpreter ends.
void set_message_interpreter(LispInterpreter* interpreter);
// An interpreter that ends lets go of the channel, should the program not
// have cleared it: the channel never looks at an interpreter that is gone.
void forget_message_interpreter(const LispInterpreter* interpreter);

// Writes text straight into the message window, bypassing *quiet-error*
// (captured program output). False when there is no message window.
bool message_window_write(const char* text);

// printf-style; level is always 1 and has no effect. Texts are code page 932.
void lisp_message(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

struct Cell;
// Reports text as it is through lisp_message and yields nil: a built-in
// that fails says why (argcheck, builtin.h, is the shape of a usage text).
Cell* fail(const char* text);

// The message buffer's text limit: longer messages are cut.
constexpr int kMessageTextLimit = 1022;

// Writes internal text to the standard error stream in the system encoding.
void write_stderr(std::string_view text);
void write_stderr_format(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace lisp
