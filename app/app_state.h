// The state of the running program: its windows, its panels and the layout
// they were made from. The program makes one and hands it to its
// interpreter as the host, so that every built-in reaches it through the
// interpreter it is given.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "app/interrupt_watch.h"
#include "app/prompt_history.h"
#include "builtins/builtin_host.h"
#include "lisp/interpreter.h"
#include "panels/panel_set.h"
#include "screen/window_handle.h"

namespace app {

class KeyMap;

constexpr int kWindowCount = 20;
// Window numbers of the four windows start-up makes.
constexpr int kLeftPanelWindow = 0;
constexpr int kRightPanelWindow = 1;
constexpr int kBackgroundWindow = 2;
constexpr int kMessageWindow = 3;
constexpr int kFirstScriptWindow = 4;

constexpr int kDefaultColumns = 80;
constexpr int kDefaultRows = 25;

// The program's state; as the built-ins' host it also offers what they ask
// of the program (the feedback of long file operations and the terminal's
// hand-off, while the screen is open).
struct AppState : builtins::BuiltinHost {
    std::array<std::unique_ptr<screen::Window>, kWindowCount> window_table;
    panels::PanelSet panel_set;
    int active_panel = 0;
    int layout_columns = kDefaultColumns;
    int layout_rows = kDefaultRows;
    bool quit = false;
    int current_prefix = 0;      // the prefix the next key is looked up under
    KeyMap* key_map = nullptr;   // not owned; exists while the interpreter does
    std::string exe_directory;   // with a trailing '/', or empty
    InterruptWatch interrupt_watch;  // Ctrl-G for the command that runs
    PromptHistory prompt_history;    // the prompts' texts, kept across runs
    // The status line under the panels, when the layout has one; not a
    // window scripts can name.
    std::unique_ptr<screen::Window> status_window;

    // The panel the commands act on, or null before start-up made them.
    panels::Directory* active() { return panel_set.panels[active_panel].get(); }
    panels::Directory* other() { return panel_set.panels[1 - active_panel].get(); }
    // The window of a number, or null for a number outside the table, an
    // empty entry or a handle whose window was refused.
    screen::Window* window(int number);
};

// The state of the program an interpreter runs in; the program set it as
// the interpreter's host before any built-in runs.
inline AppState& state_of(lisp::LispInterpreter& interpreter) { return static_cast<AppState&>(*interpreter.host); }

}  // namespace app
