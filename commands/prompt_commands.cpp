#include "commands/prompt_commands.h"

#include <string>

#include "app/app_state.h"
#include "commands/path_completion.h"
#include "commands/family.h"
#include "lisp/message.h"
#include "screen/cell.h"
#include "screen/line_editor.h"
#include "screen/window_handle.h"

namespace commands {

namespace {

constexpr int kPromptCapacity = 1024;

const char* text_of(Cell* cell) { return lisp::is_string(cell) && cell->text ? cell->text : nullptr; }

// (prompt-line w x y width [initial [history [attribute]]]): a field as
// read-line's, where the initial text starts selected (typing replaces
// it, a movement key keeps it), Ctrl-U and Ctrl-W delete as in a shell,
// Tab completes a path, and Up and Down recall the texts accepted before
// in the prompt named by history (kept across runs). The text, or nil.
Cell* bi_prompt_line(LispInterpreter& interpreter, Cell* args, int count) {
    if (count < 4 || count > 7) return lisp::usage_error(interpreter, "(prompt-line w x y dx [str history attr])\n");
    app::AppState& state = app::state_of(interpreter);
    screen::Window* window = state.window(lisp::int_value(lisp::argument(args, 0)));
    if (!window) return nullptr;
    const char* initial = text_of(lisp::argument(args, 4));
    const char* history_name = text_of(lisp::argument(args, 5));
    int attribute = count > 6 ? lisp::int_value(lisp::argument(args, 6)) : screen::kReadLineAttribute;
    PathCompleter completer;
    screen::PromptOptions options;
    options.select_initial = true;
    options.shell_keys = true;
    options.completer = &completer;
    if (history_name && history_name[0]) options.history = &state.prompt_history.texts(history_name);
    int start = initial ? static_cast<int>(std::string_view(initial).size()) : 0;
    screen::LineEditor editor(*window, lisp::int_value(lisp::argument(args, 1)), lisp::int_value(lisp::argument(args, 2)),
                              lisp::int_value(lisp::argument(args, 3)), initial, start, attribute, kPromptCapacity, options);
    if (editor.run() != 0) return nullptr;
    std::string text(editor.text(), static_cast<std::size_t>(editor.length()));
    if (history_name && history_name[0]) state.prompt_history.add(history_name, text);
    return lisp::make_string(interpreter, text);
}

}  // namespace

const lisp::BuiltinEntry kPromptCommands[1] = {
    {"prompt-line", FunctionKind::Builtin, kAnyArity, bi_prompt_line},
};

}  // namespace commands
