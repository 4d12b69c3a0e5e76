// Curses never draws here, yet newterm fills its three windows cell by
// cell at the terminal's size: more than a millisecond at 120 x 40. Where
// the terminal reports its size, curses is started one column wide
// instead, and the width is learnt apart, the way curses would learn it.
// The rows are left alone: curses sets the scrolling region and parks the
// cursor by them, and sends the terminal exactly what it would at the full
// width.
#pragma once

#include <optional>
#include <string>

namespace screen {

// While it lives, curses started (newterm) takes the terminal to be one
// column wide; the environment is as it was once it goes.
class OneColumnStart {
public:
    OneColumnStart();
    ~OneColumnStart();
    OneColumnStart(const OneColumnStart&) = delete;
    OneColumnStart& operator=(const OneColumnStart&) = delete;

private:
    std::optional<std::string> columns_;  // COLUMNS as it was
};

// The terminal's width as curses would find it when the terminal at fd
// reports its size: COLUMNS when that holds a width, else the reported one.
// 0 when the terminal reports none; curses then goes by the terminal
// description, which it would take from a one-column start as one column,
// so it starts as it is.
int reported_terminal_width(int fd);

}  // namespace screen
