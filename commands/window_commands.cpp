/*
 * Implements the Lisp commands that create, print to and read from windows, on top of a window
 * table and layout size kept in the application state. A handler takes its arguments from a Lisp
 * list, looks up the window by number and calls the screen layer; most hand back nil when there is
 * no such window. Printing and messages share one text-joining helper, so both accept what concat
 * accepts. The layout size is stored rather than asked for each time: it changes here when the
 * calc command finds a terminal size, and the message command uses it to find its row.
 */
#include "commands/window_commands.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "app/app_state.h"
#include "builtins/strings.h"
#include "commands/family.h"
#include "lisp/message.h"
#include "screen/line_editor.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "screen/window_handle.h"

namespace commands {

namespace {

constexpr int kReadLineCapacity = 1024;
using screen::kReadLineAttribute;

// Takes n cdr steps and then one car, so n counts from 0.
Cell* nth_arg(Cell* args, int n) {
    for (; n > 0; --n) args = lisp::cdr(args);
    return lisp::car(args);
}

// The window a numeric argument names, or null.
screen::Window* window_of(LispInterpreter& interpreter, Cell* number) {
    return app::state_of(interpreter).window(lisp::int_value(number));
}

// Joins values exactly as concat does, by calling concat's own handler.
Cell* concatenate(LispInterpreter& interpreter, Cell* args, int count) {
    // Looked up by name once, on the first call, and kept for later ones; if the table had no such
    // row, the handler would be null and every join would give nil.
    static const lisp::Handler concat = [] {
        for (const lisp::BuiltinEntry& row : builtins::kStringBuiltins)
            if (std::strcmp(row.name, "concat") == 0) return row.handler;
        return lisp::Handler{nullptr};
    }();
    return concat ? concat(interpreter, args, count) : nullptr;
}

// --- the layout size ---------------------------------------------------------

Cell* bi_get_screen_size(LispInterpreter& interpreter, Cell*, int) {
    app::AppState& state = app::state_of(interpreter);
    // A dotted pair, not a list: 80 columns and 25 rows come back as (80 . 25).
    return lisp::make_cons(interpreter, lisp::make_integer(interpreter, state.layout_columns),
                           lisp::make_integer(interpreter, state.layout_rows));
}

Cell* bi_calc_screen_size(LispInterpreter& interpreter, Cell*, int) {
    // When no terminal answers, the stored layout size stays as it was.
    if (std::optional<screen::ScreenSize> size = terminal_size()) {
        app::AppState& state = app::state_of(interpreter);
        state.layout_columns = size->columns;
        state.layout_rows = size->rows;
    }
    return nullptr;
}

// --- making and removing windows -------------------------------------------

// A rectangle the window layer refuses (too large, empty, beyond int) still
// takes its entry: the handle then has no window.
Cell* bi_new_window(LispInterpreter& interpreter, Cell* args, int) {
    app::AppState& state = app::state_of(interpreter);
    // The lowest empty entry is taken, so a number freed by delete-window is handed out again.
    int number = 0;
    while (number < app::kWindowCount && state.window_table[static_cast<std::size_t>(number)]) ++number;
    if (number == app::kWindowCount) return lisp::fail("new-window: too many windows\n");
    std::int64_t x = lisp::int_value(nth_arg(args, 0));
    std::int64_t y = lisp::int_value(nth_arg(args, 1));
    // Width and height become inclusive far corners: x 5 with width 10 gives x2 14. The sum is
    // formed in 64 bits so that a large argument cannot overflow before the range test.
    std::int64_t x2 = x + lisp::int_value(nth_arg(args, 2)) - 1;
    std::int64_t y2 = y + lisp::int_value(nth_arg(args, 3)) - 1;
    // With x 2147483647 and width 10, x2 would be 2147483656 and change its value in the cast
    // below; it becomes 2147483646 instead, an empty width.
    if (x2 > INT32_MAX || y2 > INT32_MAX || x2 < INT32_MIN || y2 < INT32_MIN) x2 = x - 1;  // refused
    auto window = std::make_unique<screen::Window>(static_cast<int>(x), static_cast<int>(y), static_cast<int>(x2),
                                                   static_cast<int>(y2), lisp::int_value(nth_arg(args, 4)));
    window->show();
    state.window_table[static_cast<std::size_t>(number)] = std::move(window);
    return lisp::make_integer(interpreter, number);
}

Cell* bi_delete_window(LispInterpreter& interpreter, Cell* args, int) {
    std::int32_t number = lisp::int_value(nth_arg(args, 0));
    // Numbers below kFirstScriptWindow are the program's own windows and are refused here; the
    // upper bound keeps the number a valid index into the table.
    if (number < app::kFirstScriptWindow || number >= app::kWindowCount) {
        lisp::lisp_message(1, "delete-window: invalid window.  %d\n", number);
        return nullptr;
    }
    std::unique_ptr<screen::Window>& entry = app::state_of(interpreter).window_table[static_cast<std::size_t>(number)];
    // hide() needs the live object, so it comes before the reset; an entry that is already empty
    // simply stays empty.
    if (entry) entry->hide();
    entry.reset();
    return nullptr;
}

// --- output ------------------------------------------------------------------

Cell* bi_window_print(LispInterpreter& interpreter, Cell* args, int count) {
    // The table row allows any number of arguments, so the minimum is enforced here: window, x, y
    // and at least one value to print.
    if (count <= 3) return lisp::usage_error(interpreter);
    screen::Window* window = window_of(interpreter, nth_arg(args, 0));
    if (!window) return nullptr;
    Cell* x = nth_arg(args, 1);
    Cell* y = nth_arg(args, 2);
    // A nil in either coordinate skips the move, and the text continues at the window's current
    // position.
    if (x && y) screen::win_move(window->text(), lisp::int_value(x), lisp::int_value(y));
    // Skips window, x and y and lowers the count to match: of five arguments, concat gets the last
    // two.
    Cell* text = concatenate(interpreter, lisp::cdr(lisp::cdr(lisp::cdr(args))), count - 3);
    if (!lisp::is_string(text) || !text->text) return nullptr;
    screen::win_puts(window->text(), text->text);
    return text;
}

Cell* bi_window_clear(LispInterpreter& interpreter, Cell* args, int) {
    if (screen::Window* window = window_of(interpreter, nth_arg(args, 0))) screen::win_clear(window->text());
    return nullptr;
}

// Puts back what lies beneath, then paints the window again from its cells.
Cell* bi_window_redraw(LispInterpreter& interpreter, Cell* args, int) {
    if (screen::Window* window = window_of(interpreter, nth_arg(args, 0))) {
        screen::ScreenUpdate update;
        window->hide();
        window->show();
    }
    return nullptr;
}

Cell* bi_window_set_attribute(LispInterpreter& interpreter, Cell* args, int) {
    if (screen::Window* window = window_of(interpreter, nth_arg(args, 0)))
        window->set_attribute(lisp::int_value(nth_arg(args, 1)));
    return nullptr;
}

// Any flag but nil turns wrap on, the integer 0 included.
Cell* bi_window_wrap(LispInterpreter& interpreter, Cell* args, int) {
    if (screen::Window* window = window_of(interpreter, nth_arg(args, 0)))
        screen::win_set_wrap(window->text(), nth_arg(args, 1) != nullptr);
    return nullptr;
}

// The message line: through the message channel once the message window
// exists (a percent sign stays as it is), else on the background window's
// last layout row, else on the standard error stream.
Cell* bi_message(LispInterpreter& interpreter, Cell* args, int count) {
    Cell* text = concatenate(interpreter, args, count);
    if (!lisp::is_string(text) || !text->text) return nullptr;
    app::AppState& state = app::state_of(interpreter);
    screen::Window* background = state.window(app::kBackgroundWindow);
    if (state.window(app::kMessageWindow) || !background) {
        lisp::lisp_message(1, "%s", text->text);
        return text;
    }
    screen::ScreenUpdate update;
    // Layout rows count from 0, so with 25 rows the message goes to row 24. The row is cleared
    // before writing, or the tail of a longer earlier message would stay visible.
    screen::win_move(background->text(), 0, state.layout_rows - 1);
    background->clear_eol();
    screen::win_puts(background->text(), text->text);
    return text;
}

// --- input -----------------------------------------------------------------

Cell* bi_read_line(LispInterpreter& interpreter, Cell* args, int count) {
    // Four arguments are required; the initial text, cursor and attribute may follow, which makes
    // seven at most.
    if (count < 4 || count > 7) return lisp::usage_error(interpreter);
    screen::Window* window = window_of(interpreter, nth_arg(args, 0));
    if (!window) return nullptr;
    Cell* initial = nth_arg(args, 4);
    // Anything but a string, nil included, counts as no initial text.
    const char* text = lisp::is_string(initial) ? initial->text : nullptr;
    // The argument count decides on the defaults here and below, not the value: an explicit nil
    // goes through int_value like any other argument.
    int cursor = count > 5 ? lisp::int_value(nth_arg(args, 5)) : 0;
    int attribute = count > 6 ? lisp::int_value(nth_arg(args, 6)) : kReadLineAttribute;
    screen::LineEditor editor(*window, lisp::int_value(nth_arg(args, 1)), lisp::int_value(nth_arg(args, 2)),
                              lisp::int_value(nth_arg(args, 3)), text, cursor, attribute, kReadLineCapacity);
    // A nonzero result from the editor gives nil, while a line accepted empty is returned as a
    // string of length 0, so scripts can tell the two apart.
    if (editor.run() != 0) return nullptr;
    return lisp::make_string(interpreter, std::string_view(editor.text(), static_cast<std::size_t>(editor.length())));
}

}  // namespace

std::optional<screen::ScreenSize> terminal_size() {
    if (screen::scr_is_open()) {
        screen::ScreenSize size = screen::scr_display_size();
        if (size.columns > 0 && size.rows > 0) return size;
    }
    // Some of the three may be redirected: with standard output going to a pipe, the request fails
    // there and standard input is asked next. An answer of 0 columns or rows is passed over as
    // well.
    for (int fd : {STDOUT_FILENO, STDIN_FILENO, STDERR_FILENO}) {
        winsize ws{};
        if (ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0)
            return screen::ScreenSize{ws.ws_col, ws.ws_row};
    }
    return std::nullopt;
}

// The number after the kind is the argument count. The size 11 is repeated in the header and must
// change with the rows: one row too many does not compile, one too few leaves a zero-filled entry.
const lisp::BuiltinEntry kWindowCommands[11] = {
    {"calc-screen-size", FunctionKind::Builtin, 0, bi_calc_screen_size},
    {"delete-window", FunctionKind::Builtin, 1, bi_delete_window},
    {"get-screen-size", FunctionKind::Builtin, 0, bi_get_screen_size},
    {"message", FunctionKind::Builtin, kAnyArity, bi_message},
    {"new-window", FunctionKind::Builtin, 5, bi_new_window},
    {"read-line", FunctionKind::Builtin, kAnyArity, bi_read_line, 0, "(read-line w x y dx [str cursor attr])\n"},
    {"window-clear", FunctionKind::Builtin, 1, bi_window_clear},
    {"window-print", FunctionKind::Builtin, kAnyArity, bi_window_print, 0, "(window-print <w> <x> <y> <string> ...)\n"},
    {"window-redraw", FunctionKind::Builtin, 1, bi_window_redraw},
    {"window-set-attribute", FunctionKind::Builtin, 2, bi_window_set_attribute},
    {"window-wrap", FunctionKind::Builtin, 2, bi_window_wrap},
};

}  // namespace commands
