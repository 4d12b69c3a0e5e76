// The full-screen part of a run: the screen opened, the four windows laid
// out, the two panels made and drawn, the main loop, and everything torn
// down again in a fixed order so that the user's screen comes back.
#pragma once

#include <string>

#include "app/lisp_panel_hooks.h"
#include "app/operation_keys.h"
#include "app/status_line.h"
#include "lisp/interpreter.h"
#include "screen/backend.h"
#include "screen/message_windows.h"

namespace app {

struct AppState;
class KeyMap;

class ScreenSession {
public:
    ScreenSession(lisp::LispInterpreter& interpreter, AppState& state, KeyMap& keys);
    // Tears down what start made, if finish has not.
    ~ScreenSession();
    ScreenSession(const ScreenSession&) = delete;
    ScreenSession& operator=(const ScreenSession&) = delete;

    // Opens the screen on backend (not owned; it must outlive the session)
    // and sets everything up as far as the main loop: windows from the
    // layout variables, panels on left and right (empty: the current
    // directory), redraw-all, panel 0 active, one collector check. False
    // when the screen cannot be opened.
    bool start(screen::VideoBackend& backend, const std::string& left, const std::string& right);
    // The main loop, until kill-wex or the end of the input.
    void run();
    // Panels, windows and the screen, in that order; the screen shows what
    // it showed before start, except under windows a script left open.
    void finish();

    // Where the channel's messages go while the session runs.
    lisp::MessageTarget& message_target() { return message_windows_; }

    // After a resize (or on request): the screen takes the display's size,
    // the init file's layout-screen hook (when defined) sets the layout
    // variables, the windows take their new places (a script's windows keep
    // theirs, clipped at the screen's edges), the panels fit their windows,
    // redraw-all paints, and every window is drawn again. With
    // redraw_display the whole display is sent again too.
    void lay_out_again(bool redraw_display);
    // The session that runs, for the resize handler and the frame hook.
    static ScreenSession* running();
    // Brings the status line up to date with the active panel.
    void draw_status_line_now();

private:
    void make_windows();
    void place_windows();
    void make_panels(const std::string& left, const std::string& right);
    void tear_down_windows();
    void destroy_script_windows();

    lisp::LispInterpreter& interpreter_;
    AppState& state_;
    KeyMap& keys_;
    // The session's panels ask the interpreter's hooks.
    LispPanelHooks hooks_;
    screen::MessageWindows message_windows_;
    OperationKeys operation_keys_;
    StatusLine status_line_;
    bool started_ = false;
};

}  // namespace app
