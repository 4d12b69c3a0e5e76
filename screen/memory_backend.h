// A screen kept in memory, with keys from a script: the back end of every
// screen, window, line-editor and panel test, and of the benchmarks.
// Everything a terminal would show can be read back: cells, cursor
// position, shape and visibility, and how much output was sent.
#pragma once

#include <deque>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "screen/backend.h"
#include "screen/keyboard.h"

namespace screen {

class MemoryBackend : public VideoBackend, public KeySource {
public:
    // A screen of blank cells (space, attribute 7), cursor visible at (0, 0)
    // in shape (6, 7).
    MemoryBackend(int columns, int rows);

    // VideoBackend
    using VideoBackend::write_cells;
    using VideoBackend::write_masked;
    ScreenSize size() const override { return ScreenSize{columns_, rows_}; }
    ScreenSize current_size() override { return display_size_; }
    void resize(ScreenSize size) override;
    void redraw_all() override { ++full_redraws_; }
    void read_cells(Cell* dest, int x, int y, int n) override;
    void write_cells(const Cell* src, const CellKind* kinds, int x, int y, int n) override;
    void write_masked(const Cell* src, const CellKind* kinds, const unsigned char* mask, int x, int y,
                      int n) override;
    void write_nchar(unsigned char ch, unsigned char attr, int x, int y, int n) override;
    CursorShape cursor_shape() override { return shape_; }
    void set_cursor_shape(CursorShape shape) override;
    void hide_cursor() override { cursor_visible_ = false; }
    CursorPosition cursor_position() override { return cursor_; }
    void set_cursor_position(int x, int y) override;
    void flush() override;
    void suspend() override { ++suspends_; }
    void resume() override { ++resumes_; }

    // KeySource: scripted keys in order. Waiting on an empty script answers
    // kNoKey at once and counts a starved read, so a test never hangs; a
    // wait with a time limit answers kTimedOut at once.
    int next_key(bool wait) override;
    int next_key_within(int milliseconds) override;
    void push_key(int key) { keys_.push_back(key); }
    void push_keys(std::initializer_list<int> keys);
    void push_text(std::string_view bytes);  // one key per byte
    std::size_t pending_keys() const { return keys_.size(); }
    int starved_reads() const { return starved_reads_; }

    // What the screen shows.
    const Cell& cell(int x, int y) const;
    // One line per row, the character bytes as they are.
    std::string dump() const;
    std::string row_text(int y) const;
    // Row y as a terminal would show it, in code page 932: a pair only
    // where the writing window said so, every lone half as '?'.
    std::string shown_row(int y) const;
    // One line per row, each cell's attribute as two hex digits.
    std::string attribute_dump() const;
    // Fills the screen from lines of text (the user's screen before wex);
    // missing cells become spaces.
    void fill(const std::vector<std::string>& lines, unsigned char attr = 7);
    bool cursor_visible() const { return cursor_visible_; }
    // The size the display would report (current_size) from now on; with
    // announce, a resize key is queued as a terminal's resize would be.
    void set_display_size(ScreenSize size, bool announce = false);

    // Output accounting.
    long cells_written() const { return cells_written_; }
    int flushes() const { return flushes_; }
    // Flushes that had something new to show: what a terminal would see as
    // separate updates.
    int frames() const { return frames_; }
    int suspends() const { return suspends_; }
    int resumes() const { return resumes_; }
    int full_redraws() const { return full_redraws_; }
    int timed_reads() const { return timed_reads_; }

private:
    bool in_range(int x, int y, int n) const;
    Cell* at(int x, int y) { return &cells_[static_cast<std::size_t>(y * columns_ + x)]; }

    int columns_;
    int rows_;
    ScreenSize display_size_;
    std::vector<Cell> cells_;
    std::vector<CellKind> kinds_;
    CursorShape shape_{6, 7};
    CursorPosition cursor_{};
    bool cursor_visible_ = true;
    std::deque<int> keys_;
    int starved_reads_ = 0;
    long cells_written_ = 0;
    bool pending_ = false;
    int flushes_ = 0;
    int frames_ = 0;
    int suspends_ = 0;
    int resumes_ = 0;
    int full_redraws_ = 0;
    int timed_reads_ = 0;
};

}  // namespace screen
