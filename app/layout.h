// Where the windows of the program lie: the background over the whole
// layout, the message area at the bottom, the two panels side by side
// above it and, when the init file asks for one, the status line right
// under the panels, placed by margins the init file may set.
#pragma once

#include "lisp/interpreter.h"

namespace app {

// The layout variables, read once after the init file and the -f files.
struct Margins {
    int top = 0;             // back-top-margin: rows above the panels
    int bottom = 0;          // back-bottom-margin: rows below the message area
    int side = 0;            // back-side-margin: columns outside the panels
    int center = 0;          // back-center-margin: rows between panels and message area
    int message_height = 1;  // message-area-height: 0, nil or unbound mean 1
    int status_height = 0;   // status-line-height: rows of the status line under the panels
};

// Integer values only; anything else counts as 0, a negative margin as 0,
// and margins are bounded at 65536 (the status line at 2 rows).
Margins read_margins(lisp::LispInterpreter& interpreter);

struct Rect {
    int x1, y1, x2, y2;  // inclusive corners; x = column, y = row
    bool operator==(const Rect&) const = default;
};

struct Layout {
    Rect background;
    Rect message;
    Rect left;
    Rect right;
    Rect status;  // empty (y2 < y1) without a status line
};

Layout compute_layout(int columns, int rows, const Margins& margins);

}  // namespace app
