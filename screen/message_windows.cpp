/*
 * Writes a message into whichever window was set, and answers false without drawing when that
 * window is absent or has no text window.
 */
#include "screen/message_windows.h"

#include "screen/screen.h"
#include "screen/window.h"
#include "screen/window_handle.h"

namespace screen {

bool MessageWindows::write_message_window(const char* text) {
    if (!message_ || !message_->text()) return false;
    win_puts(message_->text(), text);
    flush_if_due();
    return true;
}

bool MessageWindows::write_background_last_row(const char* text) {
    if (!background_ || !background_->text()) return false;
    TextWindow* w = background_->text();
    // Groups the clearing and the writing, so the emptied row is not normally shown alone.
    ScreenUpdate update;
    win_move(w, 0, background_->height() - 1);
    background_->clear_eol();
    win_puts(w, text);
    flush_if_due();
    return true;
}

}  // namespace screen
