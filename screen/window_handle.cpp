/*
 * An owning handle passes its calls on to the win_ functions and keeps a copy of the window's
 * size, taken at creation and after a successful reshape.
 */
#include "screen/window_handle.h"

#include "screen/cell.h"

namespace screen {

Window::Window(int x1, int y1, int x2, int y2, int attribute)
    : text_(win_create(x1, y1, x2, y2, attribute)), width_(0), height_(0) {
    // A refused rectangle may be anything, even too wide for an int; it gets
    // no size.
    if (!text_) return;
    width_ = text_->width;
    height_ = text_->height;
    // win_create turns wrap on, so it is switched off here.
    win_set_wrap(text_, false);
}

// With no window this passes nullptr, which win_destroy ignores.
Window::~Window() { win_destroy(text_); }

Window& Window::show() {
    win_show(text_);
    return *this;
}

Window& Window::hide() {
    win_hide(text_);
    return *this;
}

bool Window::reshape(int x1, int y1, int x2, int y2) {
    // Also false without a window, so text_ is not null below.
    if (!win_reshape(text_, x1, y1, x2, y2)) return false;
    width_ = text_->width;
    height_ = text_->height;
    return true;
}

Window& Window::reverse() {
    // Without a window the attribute reads as 0 and win_set_attr drops the result.
    win_set_attr(text_, reverse_attribute(win_get_attr(text_)));
    return *this;
}

Window& Window::set_attribute(int attribute) {
    win_set_attr(text_, attribute);
    return *this;
}

int Window::attribute() const { return win_get_attr(text_); }

Window& Window::clear_eol() {
    win_clear_eol(text_, win_get_x(text_), win_get_y(text_));
    return *this;
}

Window& Window::clear_eol(int x, int y) {
    win_clear_eol(text_, x, y);
    return *this;
}

int Window::x() const { return win_get_x(text_); }
int Window::y() const { return win_get_y(text_); }

std::FILE* Window::open_stream() { return win_open_stream(text_); }
int Window::close_stream(std::FILE* stream) { return win_close_stream(stream); }

}  // namespace screen
