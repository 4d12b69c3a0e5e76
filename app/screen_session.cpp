#include "app/screen_session.h"

#include <memory>
#include <vector>

#include "app/app_state.h"
#include "app/command_line.h"
#include "app/key_map.h"
#include "app/layout.h"
#include "app/main_loop.h"
#include "lisp/collector.h"
#include "lisp/evaluator.h"
#include "lisp/message.h"
#include "panels/directory.h"
#include "panels/panel_set.h"
#include "screen/keyboard.h"
#include "screen/screen.h"
#include "screen/window.h"

namespace app {

namespace {

constexpr int kMaxWindows = kWindowCount;
constexpr int kWindowAttribute = 7;

std::unique_ptr<screen::Window> make_window(const Rect& r) {
    return std::make_unique<screen::Window>(r.x1, r.y1, r.x2, r.y2, kWindowAttribute);
}

std::unique_ptr<screen::Window>& entry(AppState& state, int number) {
    return state.window_table[static_cast<std::size_t>(number)];
}

void hide_and_destroy(AppState& state, int number) {
    if (entry(state, number)) entry(state, number)->hide();
    entry(state, number).reset();
}

// The session that opened the screen: the resize handler and the frame
// hook are plain functions the screen calls in the middle of a key read,
// and there is one screen per process.
ScreenSession* running_session = nullptr;

void on_resize() {
    if (ScreenSession* session = ScreenSession::running()) session->lay_out_again(false);
}

void on_frame() {
    if (ScreenSession* session = ScreenSession::running()) session->draw_status_line_now();
}

// The status line's colours: status-line-attribute, or white on black.
int status_attribute(lisp::LispInterpreter& interpreter) {
    lisp::Cell* value = lisp::get_variable(interpreter, "status-line-attribute");
    return lisp::is_integer(value) ? value->value & 0xFF : kWindowAttribute;
}

bool is_empty(const Rect& r) { return r.y2 < r.y1 || r.x2 < r.x1; }

// A window of the layout: reshaped where it is (its place in the stack
// kept), or made when it did not exist.
void place(std::unique_ptr<screen::Window>& window, const Rect& r) {
    if (window && window->reshape(r.x1, r.y1, r.x2, r.y2)) return;
    if (window) window->hide();
    window = make_window(r);
    window->show();
}

}  // namespace

ScreenSession* ScreenSession::running() { return running_session; }

ScreenSession::ScreenSession(lisp::LispInterpreter& interpreter, AppState& state, KeyMap& keys)
    : interpreter_(interpreter), state_(state), keys_(keys), hooks_(interpreter) {}

ScreenSession::~ScreenSession() { finish(); }

bool ScreenSession::start(screen::VideoBackend& backend, const std::string& left, const std::string& right) {
    if (started_ || screen::scr_open(kMaxWindows, backend) != 1) return false;
    started_ = true;
    state_.quit = false;
    state_.current_prefix = 0;
    state_.active_panel = 0;
    // From now on Ctrl-G can stop a command that runs too long.
    state_.interrupt_watch.command_started();
    interpreter_.interrupt_source = &state_.interrupt_watch;
    state_.operation_feedback = &operation_keys_;
    interpreter_.quiet_collections = true;
    // The first picture reaches the display as one update.
    screen::ScreenUpdate update;
    make_windows();
    state_.panel_set.hooks = &hooks_;
    make_panels(left, right);
    running_session = this;
    screen::set_resize_handler(on_resize);
    screen::set_frame_hook(on_frame);
    lisp::apply(interpreter_, "redraw-all", nullptr, 0, false);
    if (panels::Directory* panel = state_.active()) panel->setActive(1);
    lisp::check_garbage(interpreter_);
    return true;
}

void ScreenSession::draw_status_line_now() { status_line_.refresh(state_); }

void ScreenSession::lay_out_again(bool redraw_display) {
    if (!started_) return;
    screen::ScreenUpdate update;
    screen::ScreenSize size = screen::scr_display_size();
    if (size.columns != screen::scr_columns() || size.rows != screen::scr_rows()) screen::scr_resize(size);
    if (lisp::function_exists(interpreter_, "layout-screen")) lisp::apply(interpreter_, "layout-screen", nullptr, 0, false);
    place_windows();
    for (int side = 0; side < 2; ++side) {
        panels::Directory* panel = state_.panel_set.panels[side].get();
        if (!panel) continue;
        panel->setWindow(entry(state_, side).get());
        panel->adjustTop();
    }
    lisp::apply(interpreter_, "redraw-all", nullptr, 0, false);
    status_line_.refresh(state_, true);
    screen::scr_repaint();
    if (redraw_display) screen::scr_redraw_display();
}

// The windows of the layout in their new places, in the order they were
// made, so that the stack stays as it was: a script's windows on top.
void ScreenSession::place_windows() {
    Layout layout = compute_layout(state_.layout_columns, state_.layout_rows, read_margins(interpreter_));
    place(entry(state_, kBackgroundWindow), layout.background);
    place(entry(state_, kMessageWindow), layout.message);
    place(entry(state_, kLeftPanelWindow), layout.left);
    place(entry(state_, kRightPanelWindow), layout.right);
    std::unique_ptr<screen::Window>& status = state_.status_window;
    if (is_empty(layout.status)) {
        if (status) status->hide();
        status.reset();
    } else {
        place(status, layout.status);
        status->set_attribute(status_attribute(interpreter_));
    }
}

// Windows that scripts opened while the init file ran have no screen
// behind them; the four built-in windows take their entries.
void ScreenSession::make_windows() {
    Layout layout = compute_layout(state_.layout_columns, state_.layout_rows, read_margins(interpreter_));
    entry(state_, kBackgroundWindow) = make_window(layout.background);
    entry(state_, kBackgroundWindow)->show();
    message_windows_.set_background_window(entry(state_, kBackgroundWindow).get());
    lisp::set_message_target(&message_windows_);

    entry(state_, kMessageWindow) = make_window(layout.message);
    screen::Window& message = *entry(state_, kMessageWindow);
    message.show();
    screen::win_set_wrap(message.text(), true);
    message_windows_.set_message_window(&message);

    entry(state_, kLeftPanelWindow) = make_window(layout.left);
    entry(state_, kRightPanelWindow) = make_window(layout.right);
    entry(state_, kLeftPanelWindow)->show();
    entry(state_, kRightPanelWindow)->show();
    if (!is_empty(layout.status)) {
        state_.status_window = make_window(layout.status);
        state_.status_window->set_attribute(status_attribute(interpreter_));
        screen::win_clear(state_.status_window->text());
        state_.status_window->show();
    }
}

// Both panels usually start in one directory: it is looked at once, and
// each panel takes the records, asking the hooks of every one as a reading
// of its own would (their kept answers make the second panel's calls
// cheap). A path in an archive opens the archive, as going there would
// (it is no directory to look at); each side keeps a listing of its own.
void ScreenSession::make_panels(const std::string& left, const std::string& right) {
    const std::string directories[2] = {start_directory(left), start_directory(right)};
    std::vector<panels::DirectoryRecord> shared;
    bool one_directory = directories[0] == directories[1] && panels::list_directory(directories[0], shared);
    panels::PanelSet& set = state_.panel_set;
    auto& made = set.panels;
    for (int side = 0; side < 2; ++side) {
        screen::Window* window = entry(state_, side).get();
        set.windows[side] = window;
        made[side] = panels::openStartPanel(set, side, directories[side], one_directory ? &shared : nullptr);
        made[side]->setWindow(window);
    }
}

void ScreenSession::run() {
    if (started_) run_main_loop(interpreter_, state_, keys_);
}

void ScreenSession::finish() {
    if (!started_) return;
    started_ = false;
    if (running_session == this) {
        running_session = nullptr;
        screen::set_resize_handler(nullptr);
        screen::set_frame_hook(nullptr);
    }
    {
        screen::ScreenUpdate update;
        tear_down_windows();
    }
    state_.panel_set.hooks = nullptr;
    lisp::set_message_target(nullptr);
    interpreter_.interrupt_source = nullptr;
    state_.operation_feedback = nullptr;
    interpreter_.quiet_collections = false;
    destroy_script_windows();
    screen::scr_close();
}

// Panels, panel windows, archive listings, then the message and background
// windows: hiding the background last puts back the user's screen.
void ScreenSession::tear_down_windows() {
    if (state_.status_window) state_.status_window->hide();
    state_.status_window.reset();
    if (entry(state_, kLeftPanelWindow)) entry(state_, kLeftPanelWindow)->hide();
    if (entry(state_, kRightPanelWindow)) entry(state_, kRightPanelWindow)->hide();
    state_.panel_set.panels[0].reset();
    state_.panel_set.panels[1].reset();
    state_.panel_set.windows[0] = state_.panel_set.windows[1] = nullptr;
    entry(state_, kLeftPanelWindow).reset();
    entry(state_, kRightPanelWindow).reset();
    // The archive listings, with their temporary directories.
    state_.panel_set.listings[0].reset();
    state_.panel_set.listings[1].reset();

    message_windows_.set_message_window(nullptr);
    hide_and_destroy(state_, kMessageWindow);
    message_windows_.set_background_window(nullptr);
    hide_and_destroy(state_, kBackgroundWindow);
}

// A script's windows stay as they were last drawn: destroyed, not hidden.
// Their records go with the screen, so the handles must go first.
void ScreenSession::destroy_script_windows() {
    for (int number = kFirstScriptWindow; number < kWindowCount; ++number) entry(state_, number).reset();
}

}  // namespace app
