/*
 * Sets COLUMNS to 1 for the lifetime of an object and then puts the old value back or unsets it;
 * separately, works out the real width from COLUMNS or the terminal driver. Ask for the width
 * outside that lifetime, because inside it COLUMNS reads 1.
 */
#include "screen/curses_width.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace screen {

namespace {

// A positive number from the environment, read as curses reads it; 0 when
// there is none.
int environment_number(const char* name) {
    const char* text = std::getenv(name);
    if (!text || !*text) return 0;
    char* end = nullptr;
    errno = 0;
    // Base 0 accepts 80, 0x50 and 0120 alike; all three give 80.
    long value = std::strtol(text, &end, 0);
    if (errno != 0 || *end != '\0' || value <= 0 || value >= INT_MAX) return 0;
    return static_cast<int>(value);
}

}  // namespace

OneColumnStart::OneColumnStart() {
    if (const char* old = std::getenv("COLUMNS")) columns_ = old;
    setenv("COLUMNS", "1", 1);
}

OneColumnStart::~OneColumnStart() {
    if (columns_) setenv("COLUMNS", columns_->c_str(), 1);
    else unsetenv("COLUMNS");
}

int reported_terminal_width(int fd) {
    winsize size{};
    if (!isatty(fd) || ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return 0;
    if (int given = environment_number("COLUMNS")) return given;
    return size.ws_col;
}

}  // namespace screen
