/*
 * Windows keep their own cells; this code decides which of them reach the screen and puts back
 * what lay beneath. Writers change the cells first, then either draw through draw_row_span or set
 * dirty, depending on immediate. The mask has two uses: normally it tells which cells higher shown
 * windows cover, but win_save_under and win_restore_under clip it against windows on both sides.
 * After either of those, scr_recompute_masks must run before the window is drawn again. Records,
 * z-order, save-under buffer and line buffer are shared through state().
 */
#include "screen/window.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "screen/screen.h"
#include "screen/screen_state.h"

namespace screen {

namespace {

using detail::is_window;
using detail::state;

// Nothing is checked here, so callers pass coordinates already in range.
std::size_t index_of(const TextWindow& w, int x, int y) {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(w.width) + static_cast<std::size_t>(x);
}

Cell* row_cells(TextWindow& w, int row) { return &w.cells[index_of(w, 0, row)]; }
unsigned char* row_mask(TextWindow& w, int row) { return &w.mask[index_of(w, 0, row)]; }

std::size_t cell_count(const TextWindow& w) {
    return static_cast<std::size_t>(w.width) * static_cast<std::size_t>(w.height);
}

// Clipping only writes zeroes, so a mask calculation has to start from this all-ones state.
void reset_mask(TextWindow& w) {
    std::memset(w.mask.get(), 1, cell_count(w));
    w.fully_visible = true;
}

// Marks w's cells that lie under other's rectangle as covered.
void win_clip(TextWindow& w, const TextWindow& other) {
    w.fully_visible = false;
    // The intersection in screen coordinates, shifted by w's corner below. With w at columns
    // 10..20 and other at 12..15, four mask bytes from offset 2 become 0.
    int left = std::max(w.x1, other.x1), right = std::min(w.x2, other.x2);
    int top = std::max(w.y1, other.y1), bottom = std::min(w.y2, other.y2);
    if (left > right) return;
    for (int y = top; y <= bottom; ++y)
        std::memset(&w.mask[index_of(w, left - w.x1, y - w.y1)], 0, static_cast<std::size_t>(right - left + 1));
}

// w's mask against every other shown window, above or below it.
void clip_against_shown(TextWindow& w) {
    detail::ScreenState& s = state();
    reset_mask(w);
    for (int i = 0; i < s.z_count; ++i) {
        TextWindow* other = s.z_order[i];
        // The address test skips w itself, which win_show has already marked as shown.
        if (other != &w && other->shown && win_overlap(w, *other)) win_clip(w, *other);
    }
}

// w's rectangle clipped to the screen; false when none of it is on the screen.
struct ScreenRect {
    int left, right, top, bottom;
};

bool visible_rect(const TextWindow& w, ScreenRect& r) {
    const detail::ScreenState& s = state();
    // The result stays in screen coordinates: a window starting at column -3 gives left 0, and
    // callers subtract x1 to reach mask offset 3.
    r.left = std::max(w.x1, 0);
    r.right = std::min(w.x2, s.columns - 1);
    r.top = std::max(w.y1, 0);
    r.bottom = std::min(w.y2, s.rows - 1);
    return r.left <= r.right && r.top <= r.bottom;
}

Cell* save_under_at(int x, int y) {
    detail::ScreenState& s = state();
    return &s.save_under[static_cast<std::size_t>(y) * static_cast<std::size_t>(s.columns) + static_cast<std::size_t>(x)];
}

// Saves the screen cells beneath w that no other shown window covers.
void win_save_under(TextWindow& w) {
    detail::ScreenState& s = state();
    // Where another window is shown, the buffer already holds what lay beneath it; saving there
    // again would replace that with window contents.
    clip_against_shown(w);
    ScreenRect r;
    if (!visible_rect(w, r)) return;
    for (int y = r.top; y <= r.bottom; ++y) {
        // The whole row is read so that line_buffer can be indexed by screen column, while the
        // mask goes by window column.
        scr_read_row(s.line_buffer.get(), y, 0, s.columns - 1);
        const unsigned char* mask = &w.mask[index_of(w, 0, y - w.y1)];
        for (int x = r.left; x <= r.right; ++x)
            if (w.fully_visible || mask[x - w.x1]) *save_under_at(x, y) = s.line_buffer[static_cast<std::size_t>(x)];
    }
}

// The kinds of cells from..to of a row, as the window's own cells decide
// them: pairs are found from the row's first cell, and a half whose
// partner is covered by another window (its mask byte is 0) is lone. Rows
// without a byte above 0x7F (the usual case) are all single-byte.
const CellKind* row_kinds(TextWindow& w, int row, int from, int to) {
    // Shared by all calls: the returned pointer holds only until the next call, which may
    // overwrite or move the buffer.
    static std::vector<CellKind> kinds;
    Cell* cells = row_cells(w, row);
    int scan_end = std::min(to + 2, w.width);  // a pair may reach one past `to`
    if (kinds.size() < static_cast<std::size_t>(w.width)) kinds.resize(static_cast<std::size_t>(w.width));
    if (!has_high_byte(cells, scan_end)) {
        std::fill_n(kinds.begin() + from, to - from + 1, CellKind::Single);
        return kinds.data() + from;
    }
    scan_kinds(cells, scan_end, kinds.data());
    if (!w.fully_visible) {
        const unsigned char* mask = row_mask(w, row);
        // The tests read the mask, not the neighbour's kind, so changing one half does not sway
        // the other. A lead in the last column has no partner, so the width is tested before
        // mask[x + 1] is read.
        for (int x = from; x <= to; ++x) {
            if (kinds[x] == CellKind::Lead && (x + 1 >= w.width || !mask[x + 1])) kinds[x] = CellKind::Lone;
            else if (kinds[x] == CellKind::Trail && !mask[x - 1]) kinds[x] = CellKind::Lone;
        }
    }
    return kinds.data() + from;
}

// Cells x1..x2 of a row reach the screen (through the mask unless fully visible).
void draw_row_span(TextWindow& w, int row, int x1, int x2) {
    const CellKind* kinds = row_kinds(w, row, x1, x2);
    Cell* cells = &w.cells[index_of(w, x1, row)];
    int sx = w.x1 + x1, sy = w.y1 + row;
    if (w.fully_visible) scr_write_row(cells, kinds, sy, sx, sx + (x2 - x1));
    else scr_write_row_masked(&w.mask[index_of(w, x1, row)], cells, kinds, sy, sx, sx + (x2 - x1));
}

// Writes the saved cells back where w is the only shown window.
void win_restore_under(TextWindow& w) {
    // Cells under other shown windows stay untouched; their saved contents wait in the buffer
    // until the last window over them is hidden.
    clip_against_shown(w);
    ScreenRect r;
    if (!visible_rect(w, r)) return;
    for (int y = r.top; y <= r.bottom; ++y) {
        const Cell* saved = save_under_at(r.left, y);
        if (w.fully_visible) scr_write_row(saved, y, r.left, r.right);
        else scr_write_row_masked(&w.mask[index_of(w, r.left - w.x1, y - w.y1)], saved, y, r.left, r.right);
    }
}

// The k cells from column x of a row reach the screen, with a neighbour on
// each side: whether it pairs with them may have changed.
void draw_cells(TextWindow& w, int x, int row, int k) {
    // For x = 5 and k = 1 cells 4..6 are drawn; at the edges the range stops at the window's own
    // columns.
    draw_row_span(w, row, std::max(x - 1, 0), std::min(x + k, w.width - 1));
}

// Blanks take the present attribute, so clearing or scrolling after win_set_attr brings in the new
// colours.
void fill_blank(TextWindow& w, std::size_t from, std::size_t count) {
    Cell blank{' ', static_cast<unsigned char>(w.attribute)};
    std::fill_n(&w.cells[from], count, blank);
}

// After a change to the cells: draw them now or remember to.
void changed(TextWindow& w) {
    if (w.immediate) win_refresh(&w);
    else w.dirty = true;
}

// At height 25, row 24 steps to 25, is set back to 24, and the contents scroll instead. The cursor
// is corrected first because win_scroll leaves it alone and calls scr_update_cursor.
void next_row(TextWindow& w) {
    w.cursor_x = 0;
    if (++w.cursor_y >= w.height) {
        w.cursor_y = w.height - 1;
        win_scroll(&w, 1);
    }
}

// The -1 makes the loop in win_hide run zero times and win_destroy skip the removal.
int z_index(const TextWindow* w) {
    detail::ScreenState& s = state();
    for (int i = 0; i < s.z_count; ++i)
        if (s.z_order[i] == w) return i;
    return -1;
}

// Nothing is reserved here: the record stays free until win_create sets its marker, so a failed
// allocation does not use it up.
TextWindow* free_record() {
    detail::ScreenState& s = state();
    for (int i = 0; i < s.capacity; ++i)
        if (s.records[i].marker != kWindowMarker) return &s.records[i];
    return nullptr;
}

}  // namespace

// Edges are inclusive: columns 0..9 and 9..20 overlap, 0..9 and 10..20 do not.
bool win_overlap(const TextWindow& a, const TextWindow& b) {
    return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
}

void scr_recompute_masks() {
    detail::ScreenState& s = state();
    // All masks are reset before any clipping, since several upper windows may clip the same lower
    // one. Hidden windows neither cover others nor get clipped.
    for (int i = 0; i < s.z_count; ++i) reset_mask(*s.z_order[i]);
    for (int i = s.z_count - 1; i >= 0; --i) {
        TextWindow& upper = *s.z_order[i];
        if (!upper.shown) continue;
        for (int k = i - 1; k >= 0; --k) {
            TextWindow& lower = *s.z_order[k];
            if (lower.shown && win_overlap(lower, upper)) win_clip(lower, upper);
        }
    }
}

TextWindow* win_create(int x1, int y1, int x2, int y2, int attribute) {
    detail::ScreenState& s = state();
    if (!scr_is_open() || x2 < x1 || y2 < y1) return nullptr;
    // The differences are taken as long long because extreme coordinates could overflow an int;
    // past this test the int arithmetic below fits.
    if (static_cast<long long>(x2) - x1 > kMaxWindowSpan || static_cast<long long>(y2) - y1 > kMaxWindowSpan)
        return nullptr;
    TextWindow* w = free_record();
    if (!w) return nullptr;
    int width = x2 - x1 + 1, height = y2 - y1 + 1;
    std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    w->cells.reset(new (std::nothrow) Cell[count]);
    w->mask.reset(new (std::nothrow) unsigned char[count]);
    if (!w->cells || !w->mask) {
        w->cells.reset();
        w->mask.reset();
        return nullptr;
    }
    w->x1 = x1, w->y1 = y1, w->x2 = x2, w->y2 = y2;
    w->width = width, w->height = height;
    // A cell holds its attribute in one byte: 0x107 becomes 0x07.
    w->attribute = attribute & 0xFF;
    w->cursor_x = w->cursor_y = 0;
    w->marker = kWindowMarker;
    // immediate stays off while the window is hidden; win_show turns it on from
    // immediate_requested.
    w->shown = w->immediate = w->dirty = false;
    w->immediate_requested = true;
    w->wrap = true;
    w->cursor_shape = s.saved_shape;
    s.z_order[s.z_count++] = w;
    reset_mask(*w);
    fill_blank(*w, 0, count);
    ScreenUpdate update;
    scr_recompute_masks();
    scr_update_cursor();
    return w;
}

void win_destroy(TextWindow* w) {
    if (!is_window(w)) return;
    detail::ScreenState& s = state();
    int i = z_index(w);
    if (i >= 0) {
        // The windows above move down one place in order: with i = 1 of 4, entries 2 and 3 move to
        // 1 and 2, and slot 3 is cleared.
        std::copy(&s.z_order[i + 1], &s.z_order[s.z_count], &s.z_order[i]);
        s.z_order[--s.z_count] = nullptr;
    }
    w->cells.reset();
    w->mask.reset();
    // This gives the record back to free_record.
    w->marker = 0;
    w->shown = w->immediate = false;
    if (s.cursor_window == w) {
        s.cursor_window = nullptr;
        ScreenUpdate update;
        scr_update_cursor();
    }
}

void win_show(TextWindow* w) {
    // A shown window must not be saved again, or its own cells would land in the save-under
    // buffer.
    if (!is_window(w) || w->shown) return;
    ScreenUpdate update;
    w->shown = true;
    w->immediate = w->immediate_requested;
    // Saving comes before drawing. The masks are recomputed in between because saving also clipped
    // w by the windows below it, which it must now cover.
    win_save_under(*w);
    scr_recompute_masks();
    win_refresh(w);
    scr_update_cursor();
}

void win_hide(TextWindow* w) {
    if (!is_window(w) || !w->shown) return;
    detail::ScreenState& s = state();
    ScreenUpdate update;
    // This fills the cells no other shown window holds. The windows below then redraw their part
    // under masks that no longer count w, so shown must be cleared before scr_recompute_masks.
    win_restore_under(*w);
    w->shown = false;
    w->immediate = false;
    scr_recompute_masks();
    int top = z_index(w);
    for (int i = 0; i < top; ++i) {
        TextWindow* below = s.z_order[i];
        if (below->shown && win_overlap(*below, *w)) win_refresh(below);
    }
    w->fully_visible = false;
    scr_update_cursor();
}

void win_clear(TextWindow* w) {
    if (!is_window(w)) return;
    ScreenUpdate update;
    fill_blank(*w, 0, cell_count(*w));
    changed(*w);
    scr_update_cursor();
}

void win_clear_eol(TextWindow* w, int x, int y) {
    if (!is_window(w) || y < 0 || y >= w->height) return;
    ScreenUpdate update;
    // With width 80, x = -5 blanks the whole row, and x = 90 becomes 80 and blanks nothing.
    x = std::clamp(x, 0, w->width);
    fill_blank(*w, index_of(*w, x, y), static_cast<std::size_t>(w->width - x));
    if (w->immediate) win_refresh_row(w, y);
    else w->dirty = true;
    scr_update_cursor();
}

void win_move(TextWindow* w, int x, int y) {
    if (!is_window(w)) return;
    // A position outside is ignored, not clamped: one bad coordinate leaves both unchanged.
    if (x >= 0 && x < w->width && y >= 0 && y < w->height) {
        w->cursor_x = x;
        w->cursor_y = y;
    }
    ScreenUpdate update;
    scr_update_cursor();
}

void win_putc(TextWindow* w, unsigned char byte) {
    if (!is_window(w)) return;
    ScreenUpdate update;
    if (byte == '\n') {
        next_row(*w);
        scr_update_cursor();
        return;
    }
    std::size_t at = index_of(*w, w->cursor_x, w->cursor_y);
    w->cells[at] = Cell{byte, static_cast<unsigned char>(w->attribute)};
    // Drawn before the cursor moves, since next_row may scroll and the cursor would no longer name
    // this cell.
    if (w->immediate) draw_cells(*w, w->cursor_x, w->cursor_y, 1);
    else w->dirty = true;
    // Without wrap the cursor stays, so further bytes overwrite the last column.
    if (++w->cursor_x >= w->width) {
        if (w->wrap) next_row(*w);
        else w->cursor_x = w->width - 1;
    }
    scr_update_cursor();
}

void win_write_span(TextWindow* w, const char* bytes, int n) {
    if (!is_window(w) || !bytes) return;
    ScreenUpdate update;
    while (n > 0) {
        // At least 1, as cursor_x is below width. With width 10, cursor 7 and n = 5, k is 3, then
        // with wrap 2 on the next row.
        int k = std::min(n, w->width - w->cursor_x);
        Cell* cells = &w->cells[index_of(*w, w->cursor_x, w->cursor_y)];
        for (int i = 0; i < k; ++i)
            cells[i] = Cell{static_cast<unsigned char>(bytes[i]), static_cast<unsigned char>(w->attribute)};
        if (w->immediate) draw_cells(*w, w->cursor_x, w->cursor_y, k);
        else w->dirty = true;
        // Filling a row exactly wraps at once, scrolling if it was the last row. Without wrap the
        // remaining bytes are dropped.
        if (k == w->width - w->cursor_x) {
            if (!w->wrap) {
                w->cursor_x = w->width - 1;
                break;
            }
            next_row(*w);
        } else {
            w->cursor_x += k;
        }
        bytes += k;
        n -= k;
    }
    scr_update_cursor();
}

void win_write(TextWindow* w, const char* bytes, int length) {
    if (!is_window(w) || !bytes) return;
    ScreenUpdate update;
    int start = 0;
    for (int i = 0; i < length; ++i) {
        if (bytes[i] != '\n') continue;
        win_write_span(w, bytes + start, i - start);
        win_putc(w, '\n');
        start = i + 1;
    }
    // The tail may be empty, or negative for a negative length; win_write_span then writes
    // nothing.
    win_write_span(w, bytes + start, length - start);
    scr_update_cursor();
}

void win_puts(TextWindow* w, const char* text) {
    if (!text) return;
    std::size_t length = std::strlen(text);
    win_write(w, text, static_cast<int>(std::min<std::size_t>(length, 0x7FFFFFFF)));
}

void win_scroll(TextWindow* w, int n) {
    if (!is_window(w) || n < 1) return;
    ScreenUpdate update;
    n = std::min(n, w->height);
    std::size_t kept = static_cast<std::size_t>(w->height - n) * static_cast<std::size_t>(w->width);
    // The ranges may overlap; copying forward works because the target lies before the source.
    // With 5 rows of 10 and n = 2, cells 20..49 move to 0..29 and 30..49 become blank.
    std::copy_n(row_cells(*w, n), kept, row_cells(*w, 0));
    fill_blank(*w, kept, cell_count(*w) - kept);
    changed(*w);
    scr_update_cursor();
}

void win_set_attr(TextWindow* w, int attribute) {
    if (is_window(w)) w->attribute = attribute & 0xFF;
}

int win_get_attr(const TextWindow* w) { return is_window(w) ? w->attribute : 0; }
int win_get_x(const TextWindow* w) { return is_window(w) ? w->cursor_x : 0; }
int win_get_y(const TextWindow* w) { return is_window(w) ? w->cursor_y : 0; }

void win_set_wrap(TextWindow* w, bool on) {
    if (is_window(w)) w->wrap = on;
}

void win_set_immediate(TextWindow* w, bool on) {
    if (!is_window(w)) return;
    ScreenUpdate update;
    // For a hidden window this only clears dirty; its cells are kept and win_show draws them.
    if (w->dirty) win_refresh(w);
    w->dirty = false;
    w->immediate_requested = on;
    w->immediate = on && w->shown;
}

void win_refresh(TextWindow* w) {
    if (!is_window(w)) return;
    if (w->shown) {
        ScreenUpdate update;
        for (int row = 0; row < w->height; ++row) win_refresh_row(w, row);
        scr_update_cursor();
    }
    w->dirty = false;
}

void win_refresh_row(TextWindow* w, int row) {
    if (!is_window(w) || !w->shown || row < 0 || row >= w->height) return;
    // dirty is left as it is, since other rows may still wait to be drawn.
    draw_row_span(*w, row, 0, w->width - 1);
}

bool win_reshape(TextWindow* w, int x1, int y1, int x2, int y2) {
    if (!is_window(w) || x2 < x1 || y2 < y1) return false;
    if (static_cast<long long>(x2) - x1 > kMaxWindowSpan || static_cast<long long>(y2) - y1 > kMaxWindowSpan)
        return false;
    int width = x2 - x1 + 1, height = y2 - y1 + 1;
    std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // Both arrays are obtained before the window is touched, so a failure leaves it unchanged.
    std::unique_ptr<Cell[]> cells(new (std::nothrow) Cell[count]);
    std::unique_ptr<unsigned char[]> mask(new (std::nothrow) unsigned char[count]);
    if (!cells || !mask) return false;
    Cell blank{' ', static_cast<unsigned char>(w->attribute)};
    std::fill_n(cells.get(), count, blank);
    int keep_width = std::min(width, w->width), keep_height = std::min(height, w->height);
    // Must run while w still has its old width: the source steps by the old width, the target by
    // the new. From 80 to 60 columns, row 2 goes from cell 160 to 120.
    for (int row = 0; row < keep_height; ++row)
        std::copy_n(row_cells(*w, row), keep_width, &cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(width)]);
    w->cells = std::move(cells);
    w->mask = std::move(mask);
    w->x1 = x1, w->y1 = y1, w->x2 = x2, w->y2 = y2;
    w->width = width, w->height = height;
    w->cursor_x = std::min(w->cursor_x, width - 1);
    w->cursor_y = std::min(w->cursor_y, height - 1);
    // Gives the newly allocated mask its values; the other windows' masks change too if this one
    // is shown.
    scr_recompute_masks();
    return true;
}

}  // namespace screen
