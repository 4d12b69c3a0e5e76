// The panel in its window: row 0 holds the path, list rows follow from row 1
// with column 0 left as a blank margin. The cursor row of the active panel
// shows in swapped colours; a dashed line ends the list. A cursor move
// repaints the two rows concerned, so it costs the same in any panel size.
// The columns of a row are those the window's width leaves room for (see
// row_layout); a name or path longer than its room is cut in the middle
// with a visible mark, and the path leaves the last column blank so that it
// never runs into the neighbouring panel's.
#include <algorithm>
#include <ctime>
#include <string>

#include "panels/directory.h"
#include "screen/window.h"
#include "screen/window_handle.h"
#include "util/text_fit.h"

namespace panels {

namespace {

constexpr std::size_t kLineLength = 299;

// The one row buffer all panels format into.
std::string& line_buffer() {
    static std::string line;
    return line;
}

int row_attribute(const FileEntry& entry) {
    if (entry.isMarked()) return entry.foreground + 128;
    return entry.background * 16 + entry.foreground;
}

}  // namespace

Directory& Directory::setWindow(screen::Window* window) {
    window_ = window;
    if (!window_) return *this;
    screen::win_clear(window_->text());
    rows_ = std::max(window_->height() - 1, 0);
    layout_ = row_layout(std::max(window_->width() - 1, 0));
    // A taller window (after a resize) shows entries above rather than
    // blank rows below.
    top_ = std::max(std::min(top_, getNumberOfFiles() - rows_ + 1), 0);
    changed();
    return *this;
}

Directory& Directory::redraw() {
    if (!window_) return *this;
    screen::TextWindow* text = window_->text();
    screen::win_set_immediate(text, false);
    screen::win_move(text, 0, 0);
    std::string shown = util::fit_middle(path_, window_->width() - 1);
    screen::win_write_span(text, shown.data(), static_cast<int>(shown.size()));
    window_->clear_eol();
    for (int i = 0; i < rows_; ++i) redrawLine(top_ + i);
    screen::win_set_immediate(text, true);
    return *this;
}

Directory& Directory::redrawLine(int index) {
    if (!window_) return *this;
    long long y = static_cast<long long>(index) - top_ + 1;
    if (y < 1 || y > window_->height() - 1) return *this;
    screen::TextWindow* text = window_->text();
    int row = static_cast<int>(y);
    screen::win_move(text, 1, row);
    window_->clear_eol(0, row);
    int saved = window_->attribute();
    FileEntry* entry = getNth(index);
    if (entry) window_->set_attribute(row_attribute(*entry));
    if (active_ && index == cursor_) window_->reverse();
    std::string& line = line_buffer();
    if (entry) {
        formatRow(*entry, line);
    } else if (index == getNumberOfFiles()) {
        line.assign(kLineLength, '-');
    } else {
        line.clear();
    }
    // Nothing wraps: what passes the right edge is dropped.
    std::size_t room = static_cast<std::size_t>(std::max(window_->width() - 1, 0));
    screen::win_write_span(text, line.data(), static_cast<int>(std::min(line.size(), room)));
    window_->set_attribute(saved);
    return *this;
}

void Directory::formatRow(const FileEntry& entry, std::string& row) {
    entry.makeRow(row, layout_, std::time(nullptr));
}

bool Directory::placeTop() {
    if (top_ <= cursor_ && cursor_ <= top_ + rows_ - 2) return false;
    int count = getNumberOfFiles();
    top_ = cursor_ - rows_ / 2;
    if (top_ > count - rows_ + 1) top_ = count - rows_ + 1;
    if (top_ < 0) top_ = 0;
    return true;
}

// The last list row does not count as in view, so moving onto it
// re-centres the list.
Directory& Directory::adjustTop() {
    if (placeTop()) redraw();
    return *this;
}

void Directory::moveCursor(int index) {
    int old = cursor_;
    cursor_ = index;
    changed();
    adjustTop();
    redrawLine(cursor_);
    redrawLine(old);
}

Directory& Directory::nextLine() {
    if (cursor_ < getNumberOfFiles() - 1) moveCursor(cursor_ + 1);
    return *this;
}

Directory& Directory::previousLine() {
    if (cursor_ > 0) moveCursor(cursor_ - 1);
    return *this;
}

Directory& Directory::beginningOfBuffer() {
    if (cursor_ != 0) moveCursor(0);
    return *this;
}

Directory& Directory::endOfBuffer() {
    int last = getNumberOfFiles() - 1;
    if (cursor_ != last) moveCursor(last);
    return *this;
}

Directory& Directory::scrollUp() {
    int last = getNumberOfFiles() - 1;
    if (cursor_ < last) moveCursor(static_cast<int>(std::min<long long>(static_cast<long long>(cursor_) + rows_, last)));
    return *this;
}

Directory& Directory::scrollDown() {
    if (cursor_ > 0) moveCursor(std::max(cursor_ - rows_, 0));
    return *this;
}

Directory& Directory::setCursor(int index) {
    if (index >= 0 && index < getNumberOfFiles()) moveCursor(index);
    return *this;
}

}  // namespace panels
