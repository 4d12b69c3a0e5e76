// The video back end: the only code that knows how cells reach a display.
//
// The screen module clips every request to the screen before it calls a back
// end, so coordinates are always on the screen and n >= 1; back ends still
// ignore anything outside their cells rather than trust that.
#pragma once

#include "screen/cell.h"

namespace screen {

struct ScreenSize {
    int columns = 0;
    int rows = 0;
};

// Cursor shape as scan lines in the PC BIOS convention, each 0..31.
struct CursorShape {
    int start = 0;
    int end = 0;
};

struct CursorPosition {
    int x = 0;
    int y = 0;
};

class VideoBackend {
public:
    virtual ~VideoBackend() = default;

    // The size of the cells the back end keeps: as it opened, or as the
    // last resize made it.
    virtual ScreenSize size() const = 0;
    // The display's size now (it may have been resized since).
    virtual ScreenSize current_size() = 0;
    // Takes a new size: every cell blank, the whole display drawn anew at
    // the next flush.
    virtual void resize(ScreenSize size) = 0;
    // The next flush draws the whole display again (what it shows may have
    // been disturbed).
    virtual void redraw_all() = 0;

    // Cells are read back exactly as last written. kinds (one per cell)
    // say which cells pair up into double-byte characters; without them
    // the cells written are scanned for pairs by themselves.
    virtual void read_cells(Cell* dest, int x, int y, int n) = 0;
    virtual void write_cells(const Cell* src, const CellKind* kinds, int x, int y, int n) = 0;
    // Only cells whose mask byte is non-zero are written.
    virtual void write_masked(const Cell* src, const CellKind* kinds, const unsigned char* mask, int x, int y,
                              int n) = 0;
    void write_cells(const Cell* src, int x, int y, int n) { write_cells(src, nullptr, x, y, n); }
    void write_masked(const Cell* src, const unsigned char* mask, int x, int y, int n) {
        write_masked(src, nullptr, mask, x, y, n);
    }
    // n cells (ch, attr) from (x, y) onward in row-major order.
    virtual void write_nchar(unsigned char ch, unsigned char attr, int x, int y, int n) = 0;

    virtual CursorShape cursor_shape() = 0;
    virtual void set_cursor_shape(CursorShape shape) = 0;  // also shows the cursor
    virtual void hide_cursor() = 0;
    virtual CursorPosition cursor_position() = 0;
    virtual void set_cursor_position(int x, int y) = 0;

    // Makes everything written so far visible.
    virtual void flush() = 0;
    // Hands the display to another program and takes it back, repainting.
    virtual void suspend() = 0;
    virtual void resume() = 0;
};

}  // namespace screen
