// The two screen targets of the message channel: the message window, and
// failing that the last row of the background window. The application sets
// the windows as it creates them and installs the target with
// lisp::set_message_target; a target whose window is not set (or whose
// creation failed) declines, and the channel falls back further.
#pragma once

#include "lisp/message.h"

namespace screen {

class Window;

class MessageWindows : public lisp::MessageTarget {
public:
    void set_message_window(Window* window) { message_ = window; }
    void set_background_window(Window* window) { background_ = window; }

    // The text as it is; line feeds start new rows and scroll on the last.
    bool write_message_window(const char* text) override;
    // The background window's last row is cleared and shows the text.
    bool write_background_last_row(const char* text) override;

private:
    Window* message_ = nullptr;
    Window* background_ = nullptr;
};

}  // namespace screen
