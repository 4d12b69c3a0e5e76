#include "app/main_loop.h"

#include "app/app_state.h"
#include "app/key_map.h"
#include "lisp/collector.h"
#include "lisp/evaluator.h"
#include "screen/keyboard.h"
#include "screen/screen.h"
#include "screen/window.h"

namespace app {

namespace {

// Each command's messages start on a row of their own: text left on the
// current row by the previous command stays until now.
void start_message_row(AppState& state) {
    screen::Window* message = state.window(kMessageWindow);
    if (message && message->x() != 0) screen::win_putc(message->text(), '\n');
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
        int key = screen::read_key();
        if (key == screen::kNoKey) break;  // the terminal went away: end as if told to
        // The keys typed while the command ran are dropped before its
        // picture shows: a key typed once it shows is the next command.
        screen::ScreenUpdate update;
        run_key(interpreter, state, keys, key);
        screen::discard_type_ahead();
    }
}

}  // namespace app
