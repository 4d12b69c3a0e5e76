// Window: the handle through which the application and the commands own a
// TextWindow. Its owner creates it on the heap; creation may fail, and then
// text() is nullptr and every method does nothing. Windows made through a
// handle start without wrap.
#pragma once

#include <cstdio>

#include "screen/window.h"

namespace screen {

class Window {
public:
    Window(int x1, int y1, int x2, int y2, int attribute);
    // Destroys the window without hiding it: hide a shown window first.
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    TextWindow* text() const { return text_; }
    int width() const { return width_; }
    int height() const { return height_; }

    Window& show();
    Window& hide();
    // A new rectangle, in the same place in the stack (see win_reshape);
    // false when it is refused and the window stays as it was.
    bool reshape(int x1, int y1, int x2, int y2);
    // Foreground and background colours of the attribute swap.
    Window& reverse();
    Window& set_attribute(int attribute);
    int attribute() const;
    // Blanks the cursor row from the cursor to the right edge.
    Window& clear_eol();
    Window& clear_eol(int x, int y);
    int x() const;  // cursor column
    int y() const;  // cursor row
    std::FILE* open_stream();
    int close_stream(std::FILE* stream);

private:
    TextWindow* text_;
    int width_;
    int height_;
};

}  // namespace screen
