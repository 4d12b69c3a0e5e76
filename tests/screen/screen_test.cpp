// The screen module: opening, row clipping, the tracked cursor and the
// hardware cursor that follows the cursor window.
#include <gtest/gtest.h>

#include <ostream>

#include <climits>
#include <cstring>
#include <vector>

#include "screen/memory_backend.h"
#include "screen/screen.h"
#include "tests/screen/screen_fixture.h"
#include "screen/window.h"

namespace screen {
namespace {

using testing::OpenScreen;
using testing::screen_text;

// Drives the screen through a memory back end and reads back its cells, cursor position and cursor
// shape. The open screen is state shared by the whole program, and a second open is refused while
// one is active, so a test has to close what it opened, by hand or through OpenScreen's
// destructor, before another can open. Row clipping and the cursor window are covered by tables of
// cases; opening, closing and ignored input have tests of their own.
TEST(ScreenOpen, RefusesNonPositiveCapacityAndASecondOpen) {
    MemoryBackend backend(8, 3);
    backend.set_cursor_position(5, 2);
    for (int capacity : {0, -1, INT_MIN}) {
        EXPECT_EQ(scr_open(capacity, backend), 0) << capacity;
        EXPECT_FALSE(scr_is_open());
        EXPECT_EQ(win_create(0, 0, 1, 1, 7), nullptr);
    }
    // A refused open must leave the back end alone: no cell written and the cursor still where the
    // user had it.
    EXPECT_EQ(backend.cells_written(), 0);
    EXPECT_EQ(backend.cursor_position().x, 5);

    ASSERT_EQ(scr_open(20, backend), 1);
    MemoryBackend other(4, 4);
    EXPECT_EQ(scr_open(20, other), 0);
    // The size is still the first back end's 8 x 3, not the 4 x 4 of the refused one.
    EXPECT_EQ(scr_columns(), 8);
    EXPECT_EQ(scr_rows(), 3);
    scr_close();
}

TEST(ScreenOpen, CloseRestoresTheUsersCursorPositionAndShape) {
    MemoryBackend backend(10, 4);
    backend.set_cursor_position(3, 2);
    backend.set_cursor_shape(CursorShape{1, 12});
    ASSERT_EQ(scr_open(20, backend), 1);
    TextWindow* w = win_create(0, 0, 9, 3, 7);
    win_show(w);
    win_move(w, 7, 1);
    scr_set_cursor_window(w);
    vid_set_cursor_type(4, 5);
    // The window's corner is (0, 0), so its cursor cell (7, 1) is also the screen position.
    // Checking it before the close proves that there is a moved cursor to restore.
    EXPECT_EQ(backend.cursor_position().x, 7);
    scr_close();
    EXPECT_EQ(backend.cursor_position().x, 3);
    EXPECT_EQ(backend.cursor_position().y, 2);
    EXPECT_EQ(backend.cursor_shape().start, 1);
    EXPECT_EQ(backend.cursor_shape().end, 12);
    EXPECT_TRUE(backend.cursor_visible());
}

// Source cells "0123456789ABCDEFGHIJ" written to row 1 of a 12 x 3 screen.
struct ClipCase {
    const char* name;
    // y, x1 and x2 are passed on as they are and may lie off the screen; x2 is inclusive, so 2 to
    // 4 is three cells.
    int y;
    int x1;
    int x2;
    // A dot marks a column the write must not touch; any other character names the source cell
    // that belongs there.
    const char* row1;  // row 1 afterwards; the other rows never change
};

// GoogleTest finds PrintTo through the argument's namespace, so it has to stay in the same
// namespace as ClipCase; a failure then shows the case by name.
void PrintTo(const ClipCase& c, std::ostream* os) { *os << c.name; }

class RowClipping : public ::testing::TestWithParam<ClipCase> {};

// The twenty characters are all different, so one found on the screen tells which source index it
// came from. The read check depends on that.
const char kSource[] = "0123456789ABCDEFGHIJ";

std::vector<Cell> source_cells() {
    std::vector<Cell> cells;
    for (const char* p = kSource; *p; ++p) cells.push_back(Cell{static_cast<unsigned char>(*p), 0x1E});
    return cells;
}

TEST_P(RowClipping, WriteMaskedWriteAndRead) {
    const ClipCase& c = GetParam();
    const std::vector<std::string> user = {"............", "............", "............"};
    std::vector<Cell> cells = source_cells();
    std::string expected = screen_text({user[0], c.row1, user[2]});
    {
        // The braces matter: each block's screen must be closed before the next block opens one.
        OpenScreen s(12, 3, user);
        scr_write_row(cells.data(), c.y, c.x1, c.x2);
        EXPECT_EQ(s.dump(), expected) << "plain write";
    }
    {
        // Every mask byte set writes the same; a zero keeps the cell.
        OpenScreen s(12, 3, user);
        std::vector<unsigned char> mask(cells.size(), 1);
        scr_write_row_masked(mask.data(), cells.data(), c.y, c.x1, c.x2);
        EXPECT_EQ(s.dump(), expected) << "masked write";
        std::vector<unsigned char> none(cells.size(), 0);
        // Row 1 is filled with '#' first, so any cell written despite its zero mask byte would
        // show.
        scr_write_row(std::vector<Cell>(20, Cell{'#', 7}).data(), 1, 0, 11);
        scr_write_row_masked(none.data(), cells.data(), c.y, c.x1, c.x2);
        EXPECT_EQ(s.backend.row_text(1), "############");
    }
    {
        // Reading fills the places of the buffer that writing takes from.
        const char* row = "abcdefghijkl";
        OpenScreen s(12, 3, {"", row, ""});
        std::vector<Cell> read(20, Cell{'-', 7});
        scr_read_row(read.data(), c.y, c.x1, c.x2);
        // Places that stay '-' are those the read must not fill. For left_edge_only, columns 0 and
        // 1 show '2' and '3', so 'a' and 'b' are expected at buffer places 2 and 3, and nothing at
        // 0 and 1.
        std::string expect(20, '-');
        for (int x = 0; x < 12; ++x)
            if (c.row1[x] != '.') expect[static_cast<std::size_t>(std::strchr(kSource, c.row1[x]) - kSource)] = row[x];
        std::string got;
        for (const Cell& cell : read) got += static_cast<char>(cell.ch);
        EXPECT_EQ(got, expect) << "read";
    }
}

// The buffer's first cell belongs to column x1 even when that is off the screen. In both_edges x1
// is -3, so column 0 takes cell 3 and column 11 takes cell 14, 'E'. That span names 21 columns
// while the buffer has 20 cells, so only the visible part may be touched. The case names become
// test names and must be unique, made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, RowClipping,
                         ::testing::Values(ClipCase{"inside", 1, 2, 4, "..012......."},
                                           ClipCase{"both_edges", 1, -3, 12 + 5, "3456789ABCDE"},
                                           ClipCase{"right_edge", 1, 10, 15, "..........01"},
                                           ClipCase{"left_edge_only", 1, -2, 1, "23.........."},
                                           ClipCase{"row_above", -1, 0, 11, "............"},
                                           ClipCase{"row_below", 3, 0, 11, "............"},
                                           ClipCase{"empty_span", 1, 5, 4, "............"},
                                           ClipCase{"wholly_left", 1, -9, -1, "............"},
                                           ClipCase{"wholly_right", 1, 12, 19, "............"}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(ScreenCursor, OffScreenPositionsAndBadShapesAreIgnored) {
    OpenScreen s(10, 4);
    vid_set_cursor_pos(2, 3);
    for (auto [x, y] : std::vector<std::pair<int, int>>{{10, 0}, {0, 4}, {-1, 0}, {0, -1}, {INT_MIN, INT_MAX}}) {
        vid_set_cursor_pos(x, y);
        EXPECT_EQ(s.backend.cursor_position().x, 2) << x << "," << y;
        EXPECT_EQ(s.backend.cursor_position().y, 3) << x << "," << y;
    }
    // A character written after an ignored move lands at the tracked position.
    vid_put_char_at('Q', 10, 0, 7);
    // Column 10 is one past the last, so nothing is drawn, not even at the cursor's place (2, 3).
    // Column 9 below is the last that takes a character.
    EXPECT_EQ(s.backend.cell(2, 3).ch, ' ');
    vid_put_char_at('Q', 9, 0, 0x4F);
    EXPECT_EQ(s.backend.cell(9, 0).ch, 'Q');
    EXPECT_EQ(s.backend.cell(9, 0).attr, 0x4F);

    vid_set_cursor_type(2, 9);
    // A 32 or a -1 at either end refuses the pair as a whole: start and end both keep the values 2
    // and 9.
    for (auto [start, end] : std::vector<std::pair<int, int>>{{32, 1}, {1, 32}, {-1, 5}, {5, -1}}) {
        vid_set_cursor_type(start, end);
        EXPECT_EQ(s.backend.cursor_shape().start, 2);
        EXPECT_EQ(s.backend.cursor_shape().end, 9);
    }
}

// The hardware cursor follows the cursor window only while its cursor cell
// is visible on the screen.
struct CursorCase {
    const char* name;
    bool show;          // the cursor window is shown
    int x1, y1;         // its top-left corner (3 x 2 window)
    bool cover;         // a window above covers its cursor cell
    bool destroy;       // the cursor window is destroyed afterwards
    bool name_window;   // scr_set_cursor_window is given the window
    bool visible;
    int cx, cy;         // where the cursor shows
};

void PrintTo(const CursorCase& c, std::ostream* os) { *os << c.name; }

class CursorWindow : public ::testing::TestWithParam<CursorCase> {};

TEST_P(CursorWindow, ShownOnlyForAVisibleCursorCell) {
    const CursorCase& c = GetParam();
    OpenScreen s(10, 5);
    // This shape must not outlast the naming of a cursor window; the check below expects the start
    // line to be 6 again.
    vid_set_cursor_type(3, 4);
    TextWindow* w = win_create(c.x1, c.y1, c.x1 + 2, c.y1 + 1, 7);
    ASSERT_NE(w, nullptr);
    if (c.show) win_show(w);
    // The cursor cell is (x1 + 1, y1 + 1) on the screen. With the corner at (-1, 3) that is (0,
    // 4), still visible; with (-2, 4) it is (-1, 5), off the screen.
    win_move(w, 1, 1);
    if (c.cover) win_show(win_create(c.x1 + 1, c.y1 + 1, c.x1 + 1, c.y1 + 1, 7));
    // A record that is not one of the screen's, though it looks in use.
    TextWindow stranger;
    // These fields make the record look like a shown window of one cell. It must be refused all
    // the same, so its own contents cannot be what decides.
    stranger.marker = kWindowMarker;
    stranger.shown = stranger.fully_visible = true;
    stranger.width = stranger.height = 1;
    scr_set_cursor_window(c.name_window ? w : &stranger);
    if (c.destroy) win_destroy(w);
    EXPECT_EQ(s.backend.cursor_visible(), c.visible);
    if (c.visible) {
        EXPECT_EQ(s.backend.cursor_position().x, c.cx);
        EXPECT_EQ(s.backend.cursor_position().y, c.cy);
        EXPECT_EQ(s.backend.cursor_shape().start, 6) << "the user's own shape";
    }
    // A stranger changes nothing; naming no window hides the cursor.
    bool before = s.backend.cursor_visible();
    scr_set_cursor_window(&stranger);
    EXPECT_EQ(s.backend.cursor_visible(), before);
    scr_set_cursor_window(nullptr);
    EXPECT_FALSE(s.backend.cursor_visible());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CursorWindow,
    ::testing::Values(CursorCase{"shown", true, 2, 1, false, false, true, true, 3, 2},
                      CursorCase{"hidden", false, 2, 1, false, false, true, false, 0, 0},
                      CursorCase{"covered", true, 2, 1, true, false, true, false, 0, 0},
                      CursorCase{"partly_off_screen_cursor_on", true, -1, 3, false, false, true, true, 0, 4},
                      CursorCase{"cursor_off_screen", true, -2, 4, false, false, true, false, 0, 0},
                      CursorCase{"destroyed", true, 2, 1, false, true, true, false, 0, 0},
                      CursorCase{"not_a_window", true, 2, 1, false, false, false, false, 0, 0}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace screen
