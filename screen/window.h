// Overlapping text windows.
//
// A TextWindow is a rectangle of the screen with its own cells, attribute,
// cursor and wrap mode. Windows stack in the order they were created (a new
// one is always on top); the screen module owns the records and the
// z-order. Invariants:
// - a record is in use exactly while marker == kWindowMarker; every win_
//   function given anything else (including nullptr) does nothing;
// - for a shown window, mask marks exactly the cells not covered by a shown
//   window above it; fully_visible means the mask is all non-zero, so
//   output may skip it;
// - immediate == immediate_requested && shown; while immediate is off,
//   output changes only the cells and sets dirty;
// - for every screen cell under at least one shown window, the save-under
//   buffer holds what the screen showed before any window covered it, so
//   hiding the windows in any order restores the screen exactly;
// - 0 <= cursor_x < width and 0 <= cursor_y < height.
// The rectangle may lie partly or wholly off the screen; off-screen cells
// live in the buffer and are never drawn.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "screen/backend.h"
#include "screen/cell.h"

namespace screen {

constexpr std::uint32_t kWindowMarker = 0x6D77FA10;
constexpr int kMaxWindowSpan = 1000;  // x2 - x1 and y2 - y1 at most this

struct TextWindow {
    std::uint32_t marker = 0;
    bool fully_visible = false;
    bool immediate = false;
    bool immediate_requested = false;
    bool dirty = false;               // cells changed while immediate was off
    bool shown = false;
    bool wrap = false;                // at the right edge: next row, or stay
    std::unique_ptr<Cell[]> cells;    // width * height, row-major
    std::unique_ptr<unsigned char[]> mask;  // width * height, non-zero = visible
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;     // screen coordinates, inclusive
    int attribute = kDefaultAttribute;      // for output and blank cells
    int cursor_x = 0, cursor_y = 0;         // relative to (x1, y1)
    int width = 0, height = 0;
    CursorShape cursor_shape;
};

// A new hidden window on top of the stack, blank in the attribute, wrap on,
// immediate requested; nullptr when the screen is not open, x2 < x1, y2 < y1,
// a side exceeds 1001 cells, no record is free or memory is short.
TextWindow* win_create(int x1, int y1, int x2, int y2, int attribute);
// Removes and frees the window without repainting (hide a shown one first).
void win_destroy(TextWindow* w);

// Show saves what lies beneath and draws the window; hide puts back what lay
// beneath and redraws the windows below that overlap it.
void win_show(TextWindow* w);
void win_hide(TextWindow* w);

void win_clear(TextWindow* w);
// Cells x..width-1 of row y become blank.
void win_clear_eol(TextWindow* w, int x, int y);
// The cursor moves only to a cell inside the window.
void win_move(TextWindow* w, int x, int y);

// One byte at the cursor; a line feed moves to the next row, every other
// byte is stored as a character.
void win_putc(TextWindow* w, unsigned char byte);
// A run without line feeds: every byte is stored as a character.
void win_write_span(TextWindow* w, const char* bytes, int n);
// Bytes with line feeds handled. A double-byte character is two cells and
// may be split at the right edge: callers that care cut their text.
void win_write(TextWindow* w, const char* bytes, int length);
void win_puts(TextWindow* w, const char* text);
// Contents move up n rows; the last n rows become blank; the cursor stays.
void win_scroll(TextWindow* w, int n);

void win_set_attr(TextWindow* w, int attribute);
int win_get_attr(const TextWindow* w);  // 0 for no window
int win_get_x(const TextWindow* w);     // 0 for no window
int win_get_y(const TextWindow* w);
void win_set_wrap(TextWindow* w, bool on);
// Off: output collects in the cells; on: whatever collected is drawn at once.
void win_set_immediate(TextWindow* w, bool on);
// Copies the whole buffer to the screen through the mask.
void win_refresh(TextWindow* w);
void win_refresh_row(TextWindow* w, int row);
// Gives the window a new rectangle in its place in the stack, keeping the
// cells that still fit (from the top-left corner) and its cursor, clamped;
// the rest is blank. Nothing is drawn: the caller repaints (scr_repaint).
// False (nothing changed) for a rectangle win_create would refuse.
bool win_reshape(TextWindow* w, int x1, int y1, int x2, int y2);

// A write-only stream whose bytes reach the window as by win_write, at the
// latest when it is flushed or closed; nullptr when none can be made.
std::FILE* win_open_stream(TextWindow* w);
// Flushes and releases a stream made by win_open_stream and answers the
// flush result; -1 for any other stream.
int win_close_stream(std::FILE* stream);

bool win_overlap(const TextWindow& a, const TextWindow& b);
// Recomputes every window's mask from the shown windows above it.
void scr_recompute_masks();

}  // namespace screen
