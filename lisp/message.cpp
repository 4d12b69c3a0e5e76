#include "lisp/message.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "lisp/builtin.h"
#include "lisp/interpreter.h"
#include "lisp/world_version.h"
#include "util/encoding.h"
#include "util/terminal_text.h"

namespace lisp {

namespace {

// The message channel serves the whole process, as the standard error
// stream does: messages come from every layer, most of which have no
// interpreter at hand (the screen, the panels, the pool running out).
MessageTarget* message_target = nullptr;
// Whose *quiet-error* holds messages back, for the same reason.
LispInterpreter* message_interpreter = nullptr;

bool quiet_requested() {
    return message_interpreter && get_variable(*message_interpreter, "*quiet-error*") != nullptr;
}

void deliver(char* text) {
    if (message_target && message_target->write_message_window(text)) return;
    std::size_t length = std::strlen(text);
    if (message_target) {
        std::string row(text, length);
        if (!row.empty() && row.back() == '\n') row.pop_back();
        if (message_target->write_background_last_row(row.c_str())) return;
    }
    // No screen (--batch, start-up): the terminal gets the text as the
    // screen would show it, never a control byte of a file name.
    std::string line = util::terminal_safe(std::string_view(text, length));
    if (line.empty() || line.back() != '\n') line += '\n';
    write_stderr(line);
}

}  // namespace

void set_message_target(MessageTarget* target) { message_target = target; }

void set_message_interpreter(LispInterpreter* interpreter) { message_interpreter = interpreter; }

void forget_message_interpreter(const LispInterpreter* interpreter) {
    if (message_interpreter == interpreter) message_interpreter = nullptr;
}

bool message_window_write(const char* text) { return message_target && message_target->write_message_window(text); }

void lisp_message(int /*level*/, const char* format, ...) {
    note_world_change();
    if (quiet_requested()) return;
    char buffer[kMessageTextLimit + 2];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, kMessageTextLimit + 1, format, args);
    va_end(args);
    deliver(buffer);
}

Cell* fail(const char* text) {
    lisp_message(1, "%s", text);
    return nullptr;
}

void write_stderr(std::string_view text) {
    note_world_change();
    std::string outside = util::to_external(text);
    std::fwrite(outside.data(), 1, outside.size(), stderr);
    std::fflush(stderr);
}

void write_stderr_format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    write_stderr(text);
}

}  // namespace lisp
