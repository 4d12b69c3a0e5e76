#include "app/layout.h"

#include <algorithm>

namespace app {

namespace {

// Bounded so that the arithmetic of the layout cannot overflow; a window
// that does not fit is refused by the window layer.
constexpr int kMaxMargin = 1 << 16;
constexpr int kMaxStatusHeight = 2;  // the name, then the facts

int margin(lisp::LispInterpreter& interpreter, const char* name) {
    return std::clamp(lisp::int_value(lisp::get_variable(interpreter, name)), 0, kMaxMargin);
}

}  // namespace

Margins read_margins(lisp::LispInterpreter& interpreter) {
    Margins m;
    m.top = margin(interpreter, "back-top-margin");
    m.bottom = margin(interpreter, "back-bottom-margin");
    m.side = margin(interpreter, "back-side-margin");
    m.center = margin(interpreter, "back-center-margin");
    m.message_height = margin(interpreter, "message-area-height");
    if (m.message_height == 0) m.message_height = 1;
    m.status_height = std::min(margin(interpreter, "status-line-height"), kMaxStatusHeight);
    return m;
}

Layout compute_layout(int columns, int rows, const Margins& m) {
    const int w = columns;
    const int r = rows;
    const int message_top = r - m.bottom - m.message_height;
    const int status_top = message_top - m.center - m.status_height;
    const int panel_bottom = status_top - 1;
    Layout layout;
    layout.status = {0, status_top, w - 1, status_top + m.status_height - 1};
    layout.background = {0, 0, w - 1, r - 1};
    layout.message = {0, message_top, w - 1, r - m.bottom - 1};
    layout.left = {m.side, m.top, w / 2 - 1, panel_bottom};
    layout.right = {w / 2, m.top, w - m.side - 1, panel_bottom};
    return layout;
}

}  // namespace app
