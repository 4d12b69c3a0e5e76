#include "app/main_loop.h"

#include <string>

#include "app/app_state.h"
#include "app/key_map.h"
#include "lisp/collector.h"
#include "lisp/evaluator.h"
#include "screen/keyboard.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "util/clock.h"

namespace app {

namespace {

// Each command's messages start on a row of their own: text left on the
// current row by the previous command stays until now.
void start_message_row(AppState& state) {
    screen::Window* message = state.window(kMessageWindow);
    if (message && message->x() != 0) screen::win_putc(message->text(), '\n');
}

// How a pending prefix shows in the message area.
std::string prefix_text(int prefix) {
    if (prefix == screen::K_ESC) return "Esc-";
    if (prefix > 0 && prefix < 32) return std::string("Ctrl-") + static_cast<char>('@' + prefix) + "-";
    if (prefix > 32 && prefix < 127) return std::string(1, static_cast<char>(prefix)) + "-";
    return "key " + std::to_string(prefix) + "-";
}

// The key after a prefix key: the prefix shows in the message area while
// wex waits, and lapses (kTimedOut) when no key comes in time. The note
// goes again either way.
int key_after_prefix(AppState& state) {
    screen::Window* message = state.window(kMessageWindow);
    int row = -1;
    if (message) {
        screen::ScreenUpdate update;
        start_message_row(state);
        row = message->y();
        screen::win_puts(message->text(), prefix_text(state.current_prefix).c_str());
    }
    int key = screen::read_key_within(kPrefixLapseMs);
    if (message && row >= 0) {
        screen::ScreenUpdate update;
        message->clear_eol(0, row);
        screen::win_move(message->text(), 0, row);
    }
    return key;
}

}  // namespace

void run_key(lisp::LispInterpreter& interpreter, AppState& state, const KeyMap& keys, int key) {
    // Whatever the command draws reaches the display as one update.
    screen::ScreenUpdate update;
    lisp::Cell* expression = keys.find(state.current_prefix, key);
    state.current_prefix = 0;
    start_message_row(state);
    state.interrupt_watch.command_started();
    if (expression) lisp::eval(interpreter, expression);
    lisp::check_garbage(interpreter);
}

void run_main_loop(lisp::LispInterpreter& interpreter, AppState& state, const KeyMap& keys) {
    while (!state.quit) {
        int key = state.current_prefix != 0 ? key_after_prefix(state) : screen::read_key();
        if (key == screen::kTimedOut) {
            state.current_prefix = 0;
            continue;
        }
        if (key == screen::kNoKey) break;  // the terminal went away: end as if told to
        // Keys typed while a command runs are the next commands, as in any
        // terminal program; only a command that ran long has the keys typed
        // meanwhile dropped (a key held down would otherwise go on and on).
        std::int32_t started = util::clock_ms();
        screen::ScreenUpdate update;
        run_key(interpreter, state, keys, key);
        if (util::clock_ms() - started > kLongCommandMs) screen::discard_type_ahead();
    }
}

}  // namespace app
