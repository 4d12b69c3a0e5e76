// The screen module: one text screen per run, its size, the hardware
// cursor, the save-under buffer and the window records (see window.h), all
// module-level state reached through plain functions. Every window output
// passes through here to the one video back end.
//
// Out-of-range requests are ignored silently: rows off the screen, cursor
// positions off the screen, cursor shapes outside 0..31. Spans are clipped
// to the screen; empty spans do nothing.
#pragma once

#include "screen/backend.h"
#include "screen/cell.h"

namespace screen {

struct TextWindow;

// Opens the screen on a back end (not owned; it must outlive scr_close) with
// room for max_windows windows. Answers 1, or 0 when max_windows <= 0, the
// screen is already open or memory is short; a failed open changes nothing.
int scr_open(int max_windows, VideoBackend& backend);
// Releases everything and puts the user's cursor back; repaints nothing.
void scr_close();
bool scr_is_open();

int scr_columns();
int scr_rows();
// The display's current size (for re-reading the layout), or the screen's.
ScreenSize scr_display_size();
// The screen takes a new size (the display was resized): the back end and
// the save-under buffer are made anew, blank; the windows keep their
// places and cells and are clipped to the new edges. Nothing is drawn:
// scr_repaint draws every shown window again. False (nothing changed)
// for a size without cells or when memory is short.
bool scr_resize(ScreenSize size);
// Draws every shown window again from its cells, bottom to top.
void scr_repaint();
// The next time the display is brought up to date, all of it is sent
// again (it may show something else than wex drew: Ctrl-L).
void scr_redraw_display();

// The window whose cursor the hardware cursor follows, or none (nullptr); a
// pointer that is not an in-use window is ignored.
void scr_set_cursor_window(TextWindow* window);
TextWindow* scr_cursor_window();
// Shows the hardware cursor at the cursor window's cursor when that cell is
// visible on the screen, else hides it.
void scr_update_cursor();

// Screen columns x1..x2 of row y, clipped: cells before column 0 are
// skipped. kinds (one per cell, or null: scanned from the cells) say which
// cells pair up; a pair cut by the screen's edge shows its half as lone.
void scr_write_row(const Cell* cells, int y, int x1, int x2);
void scr_write_row(const Cell* cells, const CellKind* kinds, int y, int x1, int x2);
void scr_read_row(Cell* cells, int y, int x1, int x2);
// As scr_write_row, for the cells whose mask byte is non-zero.
void scr_write_row_masked(const unsigned char* mask, const Cell* cells, int y, int x1, int x2);
void scr_write_row_masked(const unsigned char* mask, const Cell* cells, const CellKind* kinds, int y, int x1, int x2);

// Low-level video operations over the back end, with the tracked cursor
// position and the current attribute of the module.
void vid_read_cells(Cell* dest, int x, int y, int n);
void vid_write_cells(const Cell* src, int x, int y, int n);
void vid_write_masked(const Cell* src, const unsigned char* mask, int x, int y, int n);
void vid_write_nchar(unsigned char ch, int n);  // at the tracked position
void vid_set_cursor_type(int start, int end);
CursorShape vid_get_cursor_type();
void vid_hide_cursor();
void vid_set_cursor_pos(int x, int y);
CursorPosition vid_get_cursor_pos();
void vid_put_char_at(unsigned char ch, int x, int y, int attribute);

// Groups screen output: the back end is flushed once, when the outermost
// ScreenUpdate ends. Every window operation opens one, so each reaches the
// display as a single update; callers may wrap several operations in one.
class ScreenUpdate {
public:
    ScreenUpdate();
    ~ScreenUpdate();
    ScreenUpdate(const ScreenUpdate&) = delete;
    ScreenUpdate& operator=(const ScreenUpdate&) = delete;
};

// Brings the display up to date now (before waiting for a key).
void scr_flush();

// Inside a long update (a command copying many files), what a window shows
// reaches the display when it was last brought up to date at least
// kLiveFlushMs ago: every window operation that drew something checks, so
// output appears while the work goes on, a picture at most every
// kLiveFlushMs.
constexpr int kLiveFlushMs = 20;
void flush_if_due();

// Called before every time the display is brought up to date, so that a
// part of the screen drawn from the state of the program (a status line)
// can follow it once per picture rather than once per change. Null for none.
using FrameHook = void (*)();
void set_frame_hook(FrameHook hook);

}  // namespace screen
