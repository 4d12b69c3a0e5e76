#include "app/session_builtins.h"

#include <signal.h>

#include "app/screen_session.h"
#include "lisp/message.h"
#include "screen/screen.h"
#include "screen/terminal_guard.h"

namespace app {

using lisp::Cell;
using lisp::FunctionKind;
using lisp::LispInterpreter;

namespace {

// The screen takes the terminal's size, the layout is made again and the
// whole terminal drawn anew.
Cell* bi_relayout_screen(LispInterpreter&, Cell*, int) {
    ScreenSession* session = ScreenSession::running();
    if (!session) return nullptr;
    session->lay_out_again(true);
    return lisp::t_cell();
}

// The terminal goes back to the shell and wex stops, as Ctrl-Z stops a
// program whose terminal is not in raw mode; fg brings it back, drawn
// anew at the terminal's size then. The whole process group stops, as it
// would for the terminal's own Ctrl-Z.
Cell* bi_suspend_wex(LispInterpreter&, Cell*, int) {
    ScreenSession* session = ScreenSession::running();
    if (!session) return nullptr;
    if (!screen::stop_allowed()) {
        lisp::lisp_message(1, "wex cannot stop here: the shell that started it has no job control.\n");
        return nullptr;
    }
    screen::scr_flush();
    kill(0, SIGTSTP);
    session->lay_out_again(true);
    return lisp::t_cell();
}

}  // namespace

const lisp::BuiltinEntry kSessionBuiltins[2] = {
    {"relayout-screen", FunctionKind::Builtin, 0, bi_relayout_screen},
    {"suspend-wex", FunctionKind::Builtin, 0, bi_suspend_wex},
};

}  // namespace app
