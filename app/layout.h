// Where the four windows of the program lie: the background over the whole
// layout, the message area at the bottom, and the two panels side by side
// above it, placed by margins the init file may set.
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
};

// Integer values only; anything else counts as 0, a negative margin as 0,
// and margins are bounded at 65536.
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
};

Layout compute_layout(int columns, int rows, const Margins& margins);

}  // namespace app
