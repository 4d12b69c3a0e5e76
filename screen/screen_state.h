// The screen module's state, shared by the screen and window sources only.
#pragma once

#include <cstdint>
#include <memory>

#include "screen/backend.h"
#include "screen/cell.h"
#include "screen/window.h"

namespace screen::detail {

struct ScreenState {
    VideoBackend* backend = nullptr;
    int columns = 0;
    int rows = 0;
    CursorPosition tracked_cursor;   // last position given to vid_set_cursor_pos
    CursorShape saved_shape;         // the user's, restored at close
    CursorPosition saved_cursor;     // the user's, restored at close
    int current_attribute = kDefaultAttribute;
    std::unique_ptr<TextWindow[]> records;
    std::unique_ptr<TextWindow*[]> z_order;  // index 0 is the bottom
    int z_count = 0;
    int capacity = 0;                         // 0 while not open
    std::unique_ptr<Cell[]> save_under;       // rows * columns
    std::unique_ptr<Cell[]> line_buffer;      // columns
    TextWindow* cursor_window = nullptr;
    int update_depth = 0;                     // nesting of ScreenUpdate
    std::int32_t last_flush_ms = 0;           // clock_coarse_ms of the last flush
    bool drawn_since_flush = false;           // the back end has cells the display lacks
    void (*frame_hook)() = nullptr;
    bool in_frame_hook = false;
    std::unique_ptr<CellKind[]> kind_buffer;  // columns: kinds mended at a clipped edge
};

// One per process, as there is one terminal; made before any code runs
// (no guard on the many calls of a window operation).
extern constinit ScreenState the_screen_state;
inline ScreenState& state() { return the_screen_state; }

// True when w is one of the records and in use; never dereferences a
// pointer that is not a record.
bool is_window(const TextWindow* w);

}  // namespace screen::detail
