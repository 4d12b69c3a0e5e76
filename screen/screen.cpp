/*
 * Holds the one screen state that windows draw through: the backend, the window records with their
 * z-order, the size and the cursor. scr_open fills it and scr_close empties it again, putting back
 * the cursor found at opening. The row writers clip to the screen, hand the cells to the backend
 * and note that something was drawn. ScreenUpdate objects nest, and the end of the outermost one
 * flushes; inside a long update, flushes follow the clock instead.
 */
#include "screen/screen.h"

#include <algorithm>
#include <new>

#include "screen/screen_state.h"
#include "screen/window.h"
#include "util/clock.h"

namespace screen {

namespace detail {

// constinit makes the initial value a compile-time constant, so static constructors elsewhere can
// use the state in any order.
constinit ScreenState the_screen_state;

// Compares addresses before it reads the marker, so a stale or foreign pointer is never
// dereferenced. After scr_close capacity is 0 and every pointer fails.
bool is_window(const TextWindow* w) {
    const ScreenState& s = state();
    if (!w) return false;
    for (int i = 0; i < s.capacity; ++i)
        if (&s.records[i] == w) return w->marker == kWindowMarker;
    return false;
}

}  // namespace detail

namespace {

using detail::state;

// As unsigned, a negative coordinate becomes a huge number (-1 becomes 4294967295), so one
// comparison checks both ends.
bool on_screen(int x, int y) {
    const detail::ScreenState& s = state();
    return static_cast<unsigned>(x) < static_cast<unsigned>(s.columns) &&
           static_cast<unsigned>(y) < static_cast<unsigned>(s.rows);
}

bool valid_shape_value(int v) { return static_cast<unsigned>(v) <= 31u; }

// The span [x1, x2] of row y clipped to the screen; skip is how many leading
// source cells fall off the left edge. False when nothing remains.
struct Span {
    int x = 0;
    int n = 0;
    int skip = 0;
};

bool clip_span(int y, int x1, int x2, Span& span) {
    const detail::ScreenState& s = state();
    if (!s.backend || y < 0 || y >= s.rows) return false;
    // Wide integers keep the negation and the length from overflowing. On 80 columns, x1 = -3 and
    // x2 = 10 give skip 3, x 0 and n 11.
    long long first = x1, last = x2;
    span.skip = first < 0 ? static_cast<int>(-first) : 0;
    if (first < 0) first = 0;
    if (last >= s.columns) last = s.columns - 1;
    // Catches a span wholly off either side as well as one given with x2 before x1.
    if (last < first) return false;
    span.x = static_cast<int>(first);
    span.n = static_cast<int>(last - first + 1);
    return true;
}

// Leaves backend, columns and rows set, because scr_close still needs them to restore the cursor.
void release_state() {
    detail::ScreenState& s = state();
    s.records.reset();
    s.z_order.reset();
    s.save_under.reset();
    s.line_buffer.reset();
    s.kind_buffer.reset();
    s.z_count = 0;
    s.capacity = 0;
    s.cursor_window = nullptr;
}

// The frame hook runs once per picture; what it draws belongs to the
// picture it precedes, so it runs inside an update of its own.
void flush_now(std::int32_t now) {
    detail::ScreenState& s = state();
    // The flag keeps drawing in the hook from flushing, which would call the hook again. Callers
    // must have checked that the backend is set.
    if (s.frame_hook && !s.in_frame_hook) {
        s.in_frame_hook = true;
        ++s.update_depth;
        s.frame_hook();
        --s.update_depth;
        s.in_frame_hook = false;
    }
    s.backend->flush();
    s.last_flush_ms = now;
    s.drawn_since_flush = false;
}

bool flush_due(std::int32_t now) {
    const detail::ScreenState& s = state();
    // Unsigned subtraction gives the right elapsed time even when the clock wraps: from 2147483640
    // to -2147483640 is 16 ms.
    return static_cast<std::uint32_t>(now) - static_cast<std::uint32_t>(s.last_flush_ms) >=
           static_cast<std::uint32_t>(kLiveFlushMs);
}

}  // namespace

// A live flush counts from the start of the outermost update: a command
// is shown whole unless it runs longer than kLiveFlushMs.
ScreenUpdate::ScreenUpdate() {
    detail::ScreenState& s = state();
    if (s.update_depth++ == 0 && !s.in_frame_hook) s.last_flush_ms = util::clock_coarse_ms();
}

ScreenUpdate::~ScreenUpdate() {
    detail::ScreenState& s = state();
    if (--s.update_depth == 0) {
        // Flushes even if no cells were drawn, because cursor changes do not set drawn_since_flush
        // and would otherwise wait.
        if (s.backend && !s.in_frame_hook) flush_now(util::clock_coarse_ms());
        return;
    }
    // Output drawn inside a long update reaches the display as it goes.
    if (s.drawn_since_flush && s.backend && !s.in_frame_hook) {
        std::int32_t now = util::clock_coarse_ms();
        if (flush_due(now)) flush_now(now);
    }
}

void flush_if_due() {
    detail::ScreenState& s = state();
    // Acts only within an open update. Unlike the end of a nested update, it does not ask whether
    // anything was drawn.
    if (!s.backend || s.update_depth == 0 || s.in_frame_hook) return;
    std::int32_t now = util::clock_coarse_ms();
    if (flush_due(now)) flush_now(now);
}

void scr_flush() {
    detail::ScreenState& s = state();
    // Ignores both the clock and the update depth, so it flushes even in the middle of an update.
    if (s.backend && !s.in_frame_hook) flush_now(util::clock_coarse_ms());
}

void set_frame_hook(FrameHook hook) { state().frame_hook = hook; }

int scr_open(int max_windows, VideoBackend& backend) {
    detail::ScreenState& s = state();
    // An open screen must be closed before it can be opened again; the second call returns 0 and
    // changes nothing.
    if (max_windows <= 0 || s.capacity > 0) return 0;
    ScreenSize size = backend.size();
    if (size.columns <= 0 || size.rows <= 0) return 0;
    std::size_t cells = static_cast<std::size_t>(size.columns) * static_cast<std::size_t>(size.rows);
    auto records = std::unique_ptr<TextWindow[]>(new (std::nothrow) TextWindow[static_cast<std::size_t>(max_windows)]);
    auto z_order = std::unique_ptr<TextWindow*[]>(new (std::nothrow) TextWindow*[static_cast<std::size_t>(max_windows)]());
    auto save_under = std::unique_ptr<Cell[]>(new (std::nothrow) Cell[cells]);
    auto line_buffer = std::unique_ptr<Cell[]>(new (std::nothrow) Cell[static_cast<std::size_t>(size.columns)]);
    auto kind_buffer = std::unique_ptr<CellKind[]>(new (std::nothrow) CellKind[static_cast<std::size_t>(size.columns)]);
    // Everything is allocated before the state is touched, so a failure here leaves the screen
    // closed and the other buffers free themselves.
    if (!records || !z_order || !save_under || !line_buffer || !kind_buffer) return 0;

    s.backend = &backend;
    s.columns = size.columns;
    s.rows = size.rows;
    s.tracked_cursor = backend.cursor_position();
    // The position and shape saved here are what scr_close restores; scr_update_cursor also uses
    // the shape whenever it shows the cursor.
    s.saved_cursor = s.tracked_cursor;
    s.saved_shape = backend.cursor_shape();
    s.cursor_window = nullptr;
    s.z_count = 0;
    s.records = std::move(records);
    s.z_order = std::move(z_order);
    s.save_under = std::move(save_under);
    s.line_buffer = std::move(line_buffer);
    s.kind_buffer = std::move(kind_buffer);
    s.capacity = max_windows;
    s.drawn_since_flush = false;
    return 1;
}

bool scr_resize(ScreenSize size) {
    detail::ScreenState& s = state();
    if (!s.backend || s.capacity == 0 || size.columns <= 0 || size.rows <= 0) return false;
    std::size_t cells = static_cast<std::size_t>(size.columns) * static_cast<std::size_t>(size.rows);
    auto save_under = std::unique_ptr<Cell[]>(new (std::nothrow) Cell[cells]);
    auto line_buffer = std::unique_ptr<Cell[]>(new (std::nothrow) Cell[static_cast<std::size_t>(size.columns)]);
    auto kind_buffer = std::unique_ptr<CellKind[]>(new (std::nothrow) CellKind[static_cast<std::size_t>(size.columns)]);
    // The backend is resized only after all allocations succeed, so on failure the old size and
    // buffers stay in step.
    if (!save_under || !line_buffer || !kind_buffer) return false;
    s.backend->resize(size);
    s.columns = size.columns;
    s.rows = size.rows;
    s.save_under = std::move(save_under);
    s.line_buffer = std::move(line_buffer);
    s.kind_buffer = std::move(kind_buffer);
    // A cursor outside the new size goes back to the default position, since vid_write_nchar
    // writes wherever tracked_cursor points.
    if (s.tracked_cursor.x >= s.columns || s.tracked_cursor.y >= s.rows) s.tracked_cursor = CursorPosition{};
    scr_recompute_masks();
    return true;
}

void scr_redraw_display() {
    detail::ScreenState& s = state();
    if (s.backend) s.backend->redraw_all();
}

void scr_repaint() {
    detail::ScreenState& s = state();
    if (s.capacity == 0) return;
    // One update spans all the refreshes and the cursor, so the windows appear together unless the
    // work outlasts kLiveFlushMs. They are drawn in z_order from index 0 up.
    ScreenUpdate update;
    for (int i = 0; i < s.z_count; ++i)
        if (s.z_order[i]->shown) win_refresh(s.z_order[i]);
    scr_update_cursor();
}

void scr_close() {
    detail::ScreenState& s = state();
    if (s.capacity == 0) return;
    for (int i = 0; i < s.capacity; ++i) {
        s.records[i].cells.reset();
        s.records[i].mask.reset();
        s.records[i].marker = 0;
    }
    release_state();
    // Must run before the backend and size are cleared, because both calls check them. If the
    // screen has shrunk past the saved position, the move is skipped.
    vid_set_cursor_pos(s.saved_cursor.x, s.saved_cursor.y);
    vid_set_cursor_type(s.saved_shape.start, s.saved_shape.end);
    if (s.backend) s.backend->flush();
    s.backend = nullptr;
    s.columns = 0;
    s.rows = 0;
}

bool scr_is_open() { return state().capacity > 0; }
int scr_columns() { return state().columns; }
int scr_rows() { return state().rows; }

ScreenSize scr_display_size() {
    detail::ScreenState& s = state();
    if (!s.backend) return ScreenSize{};
    ScreenSize now = s.backend->current_size();
    // A display that reports no usable size is taken to have the size the screen already has.
    if (now.columns <= 0 || now.rows <= 0) return ScreenSize{s.columns, s.rows};
    return now;
}

void scr_set_cursor_window(TextWindow* window) {
    // Null is accepted and leaves no cursor window, which hides the cursor; a pointer that is not
    // a live window keeps the previous one.
    if (!window || detail::is_window(window)) state().cursor_window = window;
    // Opened so that the cursor change is flushed when this function returns, if no other update
    // is open.
    ScreenUpdate update;
    scr_update_cursor();
}

TextWindow* scr_cursor_window() { return state().cursor_window; }

void scr_update_cursor() {
    detail::ScreenState& s = state();
    TextWindow* w = s.cursor_window;
    // The window is checked again on each call, as it may have stopped being valid or been hidden
    // since it was set.
    if (!w || !detail::is_window(w) || !w->shown) {
        vid_hide_cursor();
        return;
    }
    long long cx = static_cast<long long>(w->x1) + w->cursor_x;
    long long cy = static_cast<long long>(w->y1) + w->cursor_y;
    // The mask is read only for a partly covered window. It is row-major in window coordinates:
    // with width 20, cursor (3, 2) is entry 43.
    bool visible_cell = w->fully_visible || w->mask[static_cast<std::size_t>(w->cursor_y * w->width + w->cursor_x)];
    if (cx < 0 || cy < 0 || cx >= s.columns || cy >= s.rows || !visible_cell) {
        vid_hide_cursor();
        return;
    }
    // The shape is set every time, not just the position, because setting it is what makes a
    // hidden cursor visible in MemoryBackend.
    vid_set_cursor_type(s.saved_shape.start, s.saved_shape.end);
    vid_set_cursor_pos(static_cast<int>(cx), static_cast<int>(cy));
}

namespace {

// The kinds of a clipped span: a pair cut by the screen's edge leaves a
// lone half at that edge.
const CellKind* clipped_kinds(const CellKind* kinds, const Span& span, int x2) {
    if (!kinds) return nullptr;
    kinds += span.skip;
    // If a pair lies on columns -1 and 0, the first kept cell is its Trail and must become Lone,
    // as its lead is off screen.
    bool cut_left = span.skip > 0 && kinds[0] == CellKind::Trail;
    bool cut_right = x2 > span.x + span.n - 1 && kinds[span.n - 1] == CellKind::Lead;
    if (!cut_left && !cut_right) return kinds;
    // The caller's kinds are const, so the change goes into a copy. The buffer holds one screen
    // row, enough for any clipped span, and the next mended span overwrites it.
    CellKind* mended = state().kind_buffer.get();
    std::copy_n(kinds, span.n, mended);
    if (cut_left) mended[0] = CellKind::Lone;
    if (cut_right) mended[span.n - 1] = CellKind::Lone;
    return mended;
}

}  // namespace

void scr_write_row(const Cell* cells, int y, int x1, int x2) { scr_write_row(cells, nullptr, y, x1, x2); }

void scr_write_row(const Cell* cells, const CellKind* kinds, int y, int x1, int x2) {
    Span span;
    if (!cells || !clip_span(y, x1, x2, span)) return;
    // Destroyed after the flag below is set, so a row written outside any other update is flushed
    // on return, while one inside waits its turn.
    ScreenUpdate update;
    detail::ScreenState& s = state();
    s.backend->write_cells(cells + span.skip, clipped_kinds(kinds, span, x2), span.x, y, span.n);
    s.drawn_since_flush = true;
}

void scr_read_row(Cell* cells, int y, int x1, int x2) {
    Span span;
    if (!cells || !clip_span(y, x1, x2, span)) return;
    // Entries for columns off the screen are left as the caller had them.
    vid_read_cells(cells + span.skip, span.x, y, span.n);
}

void scr_write_row_masked(const unsigned char* mask, const Cell* cells, int y, int x1, int x2) {
    scr_write_row_masked(mask, cells, nullptr, y, x1, x2);
}

void scr_write_row_masked(const unsigned char* mask, const Cell* cells, const CellKind* kinds, int y, int x1, int x2) {
    Span span;
    if (!mask || !cells || !clip_span(y, x1, x2, span)) return;
    ScreenUpdate update;
    detail::ScreenState& s = state();
    // Cells, kinds and mask all advance by the same skip, so one index still means one column in
    // each.
    s.backend->write_masked(cells + span.skip, clipped_kinds(kinds, span, x2), mask + span.skip, span.x, y, span.n);
    s.drawn_since_flush = true;
}

void vid_read_cells(Cell* dest, int x, int y, int n) {
    detail::ScreenState& s = state();
    if (n < 1 || !s.backend) return;
    s.backend->read_cells(dest, x, y, n);
}

// Opens no update and does no clipping: the position goes to the backend as given, and the output
// waits for a later flush.
void vid_write_cells(const Cell* src, int x, int y, int n) {
    detail::ScreenState& s = state();
    if (n < 1 || !s.backend) return;
    s.backend->write_cells(src, x, y, n);
    s.drawn_since_flush = true;
}

void vid_write_masked(const Cell* src, const unsigned char* mask, int x, int y, int n) {
    detail::ScreenState& s = state();
    if (n < 1 || !s.backend) return;
    s.backend->write_masked(src, mask, x, y, n);
    s.drawn_since_flush = true;
}

// Takes its place and colour from tracked_cursor and current_attribute, and does not advance the
// cursor.
void vid_write_nchar(unsigned char ch, int n) {
    detail::ScreenState& s = state();
    if (n < 1 || !s.backend) return;
    s.backend->write_nchar(ch, static_cast<unsigned char>(s.current_attribute), s.tracked_cursor.x,
                           s.tracked_cursor.y, n);
    s.drawn_since_flush = true;
}

void vid_set_cursor_type(int start, int end) {
    detail::ScreenState& s = state();
    if (!s.backend || !valid_shape_value(start) || !valid_shape_value(end)) return;
    s.backend->set_cursor_shape(CursorShape{start, end});
}

CursorShape vid_get_cursor_type() {
    detail::ScreenState& s = state();
    return s.backend ? s.backend->cursor_shape() : CursorShape{};
}

void vid_hide_cursor() {
    detail::ScreenState& s = state();
    if (s.backend) s.backend->hide_cursor();
}

void vid_set_cursor_pos(int x, int y) {
    detail::ScreenState& s = state();
    // A position off the screen is ignored, so tracked_cursor and the backend's cursor keep their
    // former place.
    if (!s.backend || !on_screen(x, y)) return;
    s.tracked_cursor = CursorPosition{x, y};
    s.backend->set_cursor_position(x, y);
}

// Asks the backend rather than returning tracked_cursor.
CursorPosition vid_get_cursor_pos() {
    detail::ScreenState& s = state();
    return s.backend ? s.backend->cursor_position() : CursorPosition{};
}

// The cursor and attribute must be set first, as vid_write_nchar reads both, and they stay changed
// afterwards. Only the low eight attribute bits count: 0x170 becomes 0x70.
void vid_put_char_at(unsigned char ch, int x, int y, int attribute) {
    if (!on_screen(x, y)) return;
    vid_set_cursor_pos(x, y);
    state().current_attribute = attribute & 0xFF;
    vid_write_nchar(ch, 1);
}

}  // namespace screen
