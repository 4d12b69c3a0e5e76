// Windows: creation limits, stacking, save-under, output modes, wrap,
// scrolling, streams and the Window handle.
#include <gtest/gtest.h>

#include <ostream>

#include <climits>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "screen/screen.h"
#include "tests/screen/screen_fixture.h"
#include "screen/window.h"
#include "screen/window_handle.h"

namespace screen {
namespace {

using testing::OpenScreen;
using testing::screen_text;

struct CreateCase {
    const char* name;
    int x1, y1, x2, y2;
    bool accepted;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in
// messages instead of a dump of its bytes.
void PrintTo(const CreateCase& c, std::ostream* os) { *os << c.name; }

class WindowCreation : public ::testing::TestWithParam<CreateCase> {};

// The corners are inclusive, so 5,5 to 5,5 is a window of one cell. Refused corners must give a
// null pointer, and the early return keeps the checks below from reading through it.
TEST_P(WindowCreation, SizeLimits) {
    const CreateCase& c = GetParam();
    OpenScreen s(80, 25);
    TextWindow* w = win_create(c.x1, c.y1, c.x2, c.y2, 0x17);
    EXPECT_EQ(w != nullptr, c.accepted);
    if (!w) return;
    EXPECT_EQ(w->width, c.x2 - c.x1 + 1);
    EXPECT_EQ(w->height, c.y2 - c.y1 + 1);
    EXPECT_FALSE(w->shown);
    EXPECT_TRUE(w->wrap);
    // The index is that of the last cell, 1000 for the 1001-column case, so the fill with the
    // attribute has to reach the very end of the cells.
    EXPECT_EQ(w->cells[static_cast<std::size_t>(w->width * w->height - 1)].attr, 0x17);
}

// Both sides of the limit are tried in each direction: columns 0 to 1000 make 1001 and pass, 0 to
// 1001 make 1002 and are refused. Rows -500 to 500 make 1001 as well, so negative corners are
// allowed. From INT_MIN to INT_MAX the width does not fit an int, so the refusal must not rest on
// a plain x2 - x1 + 1. A window wholly outside the 80 by 25 screen is still a valid window.
INSTANTIATE_TEST_SUITE_P(Cases, WindowCreation,
                         ::testing::Values(CreateCase{"one_cell", 5, 5, 5, 5, true},
                                           CreateCase{"wide_1001", 0, 0, 1000, 0, true},
                                           CreateCase{"wide_1002", 0, 0, 1001, 0, false},
                                           CreateCase{"tall_1001", -500, -500, -500, 500, true},
                                           CreateCase{"tall_1002", 3, 0, 3, 1001, false},
                                           CreateCase{"x2_before_x1", 5, 0, 4, 0, false},
                                           CreateCase{"y2_before_y1", 0, 5, 0, 4, false},
                                           CreateCase{"overflowing_span", INT_MIN, 0, INT_MAX, 0, false},
                                           CreateCase{"off_screen", 200, 200, 210, 201, true}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(WindowRecords, TwentyAtMostAndTheLowestFreeRecordIsReused) {
    OpenScreen s(20, 5);
    std::vector<TextWindow*> windows;
    for (int i = 0; i < 20; ++i) {
        windows.push_back(win_create(i, 0, i, 0, 7));
        ASSERT_NE(windows.back(), nullptr) << i;
    }
    // With all twenty records in use the next creation must fail with null and take no record from
    // a live window.
    EXPECT_EQ(win_create(0, 0, 0, 0, 7), nullptr);
    win_destroy(windows[7]);
    win_destroy(windows[3]);
    // Record 7 was freed before record 3, yet 3 has to come back first, so handing records out in
    // the order they were freed would fail here. The old pointers serve only for comparison: the
    // same address means the same record.
    EXPECT_EQ(win_create(0, 0, 0, 0, 7), windows[3]);
    EXPECT_EQ(win_create(0, 0, 0, 0, 7), windows[7]);
    EXPECT_EQ(win_create(0, 0, 0, 0, 7), nullptr);
    // A destroyed window is no window any more.
    win_destroy(windows[5]);
    win_puts(windows[5], "x");
    win_show(windows[5]);
    // No live window is shown in this test, so one written cell would mean that a call on the
    // destroyed window had reached the screen.
    EXPECT_EQ(s.backend.cells_written(), 0);
}

// A filled window with its text in every cell.
TextWindow* filled(int x1, int y1, int x2, int y2, char ch, int attribute) {
    TextWindow* w = win_create(x1, y1, x2, y2, attribute);
    // Wrap has to be off: with it, filling the last cell of the bottom row would scroll the window
    // and leave that row blank. Rows are addressed from the window's own corner, hence y - y1
    // below. The window is returned hidden.
    win_set_wrap(w, false);
    std::string row(static_cast<std::size_t>(x2 - x1 + 1), ch);
    for (int y = y1; y <= y2; ++y) {
        win_move(w, 0, y - y1);
        win_write_span(w, row.data(), static_cast<int>(row.size()));
    }
    return w;
}

// Neighbouring cells differ, so a cell restored from the wrong place shows up in the dump.
const std::vector<std::string> kUserScreen = {"abcdefghijkl", "mnopqrstuvwx", "ABCDEFGHIJKL", "MNOPQRSTUVWX",
                                              "012345678901"};

// Three overlapping windows, hidden in every order: each step shows exactly
// what the windows still shown and the user's screen make, and the end is
// the user's screen, characters and attributes.
class HideOrder : public ::testing::TestWithParam<std::vector<int>> {};

TEST_P(HideOrder, RestoresExactlyWhatLayBeneath) {
    OpenScreen s(12, 5, kUserScreen);
    // Both dumps are taken before any window is shown; they are what the last two checks compare
    // with.
    std::string user = s.dump(), user_attributes = s.backend.attribute_dump();
    TextWindow* w[3] = {filled(1, 1, 6, 3, 'A', 0x1F), filled(4, 2, 9, 4, 'B', 0x2F), filled(8, 0, 11, 2, 'C', 0x3F)};
    for (TextWindow* x : w) win_show(x);
    // The windows overlap in pairs: A and B share columns 4 to 6 of rows 2 and 3, B and C share
    // columns 8 and 9 of row 2. In row 2 the first 'A' is the user's own character; the window's
    // begin at column 1.
    EXPECT_EQ(s.dump(), screen_text({"abcdefghCCCC", "mAAAAAAtCCCC", "AAAABBBBCCCC", "MAAABBBBBBWX",
                                     "0123BBBBBB01"}));
    // Expected picture: the user's screen with the shown windows painted in
    // stacking order.
    auto picture = [&](const bool shown[3]) {
        std::vector<std::string> lines = kUserScreen;
        // Ascending order is creation order, so a later window overwrites an earlier one. Cell
        // (4,2) gets 'A' and then 'B'; once B is hidden it must show 'A', and once A is hidden
        // too, the user's 'E'.
        for (int i = 0; i < 3; ++i) {
            if (!shown[i]) continue;
            for (int y = w[i]->y1; y <= w[i]->y2; ++y)
                for (int x = w[i]->x1; x <= w[i]->x2; ++x)
                    lines[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = "ABC"[i];
        }
        return screen_text(lines);
    };
    bool shown[3] = {true, true, true};
    for (int i : GetParam()) {
        win_hide(w[i]);
        shown[i] = false;
        EXPECT_EQ(s.dump(), picture(shown)) << "after hiding " << "ABC"[i];
    }
    EXPECT_EQ(s.dump(), user);
    // The picture above holds characters only, so the attributes are compared just here, when all
    // three windows are gone.
    EXPECT_EQ(s.backend.attribute_dump(), user_attributes);
}

// The orders are top down, bottom up, and the middle window first with either of the others next.
// Hiding a window that is partly covered is the hard case: what it saved must pass to the window
// above it, not to the screen.
INSTANTIATE_TEST_SUITE_P(Orders, HideOrder,
                         ::testing::Values(std::vector<int>{2, 1, 0}, std::vector<int>{0, 1, 2},
                                           std::vector<int>{1, 0, 2}, std::vector<int>{1, 2, 0}));

TEST(WindowStacking, ANewWindowLiesAboveOlderOnesWhicheverIsShownFirst) {
    OpenScreen s(12, 5, kUserScreen);
    TextWindow* older = filled(0, 0, 5, 1, 'o', 7);
    TextWindow* newer = filled(3, 1, 8, 2, 'n', 7);
    win_show(newer);
    win_show(older);
    // The windows share columns 3 to 5 of row 1. Those cells must stay 'n' although the older
    // window is shown last, because the place in the stack comes from creation and not from
    // showing.
    EXPECT_EQ(s.dump(), screen_text({"ooooooghijkl", "ooonnnnnnvwx", "ABCnnnnnnJKL", kUserScreen[3], kUserScreen[4]}));
    // Showing a shown window or hiding a hidden one does nothing.
    long written = s.backend.cells_written();
    win_show(older);
    // This window would cover the whole screen and was created last, so a hide that restored
    // anything for it would be seen in the count of written cells.
    TextWindow* never = win_create(0, 0, 11, 4, 7);
    win_hide(never);
    EXPECT_EQ(s.backend.cells_written(), written);
    win_hide(newer);
    win_hide(older);
    EXPECT_EQ(s.dump(), screen_text(kUserScreen));
}

TEST(WindowOutput, HiddenWindowIsDrawnCompleteWhenShown) {
    OpenScreen s(12, 5, kUserScreen);
    TextWindow* w = win_create(2, 1, 7, 2, 0x4E);
    // Without wrap "world!" can fill all six columns of the bottom row and the window does not
    // scroll.
    win_set_wrap(w, false);
    win_puts(w, "hello\nworld!");
    EXPECT_EQ(s.dump(), screen_text(kUserScreen));
    // Output to a hidden window changes its cells and marks it dirty, and the screen is brought up
    // to date by the show.
    EXPECT_TRUE(w->dirty);
    win_show(w);
    // The blank after "hello" belongs to the window and covers the user's 'r' too: all six columns
    // are drawn, not just those that were written.
    EXPECT_EQ(s.backend.row_text(1), "mnhello uvwx");
    EXPECT_EQ(s.backend.row_text(2), "ABworld!IJKL");
    EXPECT_EQ(s.backend.cell(2, 1).attr, 0x4E);
    EXPECT_EQ(s.backend.cell(1, 1).attr, 0x07);
}

TEST(WindowOutput, PartlyCoveredWindowShowsOnlyItsVisibleCells) {
    OpenScreen s(12, 5, kUserScreen);
    TextWindow* below = win_create(0, 0, 7, 1, 7);
    // This window covers columns 4 to 9 of row 0: the right half of the window below and two
    // columns of the user's screen.
    TextWindow* above = filled(4, 0, 9, 0, '#', 7);
    win_show(below);
    win_show(above);
    win_puts(below, "12345678");        // spans
    win_move(below, 5, 0);
    win_putc(below, '*');               // one covered cell
    win_move(below, 0, 1);
    win_putc(below, '+');               // one visible cell
    EXPECT_EQ(s.backend.row_text(0), "1234######kl");
    EXPECT_EQ(s.backend.row_text(1), "+       uvwx");
    win_hide(above);
    // What was written under the cover must have been kept: "5678" went in unseen, '*' then
    // replaced the '6' at column 5, and the hide brings out the result. Columns 8 and 9 return to
    // the user's 'i' and 'j'.
    EXPECT_EQ(s.backend.row_text(0), "12345*78ijkl");
}

// Output at the right edge with and without wrap.
struct EdgeCase {
    const char* name;
    bool wrap;
    int x, y;         // cursor before the output
    const char* text;
    bool putc_after;  // win_putc('x') afterwards
    const char* rows; // the window's 3 rows, "|" between
    // The cursor expected afterwards, counted from the window's corner as x and y are.
    int cx, cy;
};

void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }

class RightEdge : public ::testing::TestWithParam<EdgeCase> {};

// Reads the rows from the screen and not from the window's cells, so it shows what was really
// drawn. substr counts bytes, so the text must take one byte per column.
std::string window_rows(const MemoryBackend& backend, const TextWindow* w) {
    std::string text;
    for (int y = w->y1; y <= w->y2; ++y) {
        if (y > w->y1) text += '|';
        text += backend.row_text(y).substr(static_cast<std::size_t>(w->x1), static_cast<std::size_t>(w->width));
    }
    return text;
}

TEST_P(RightEdge, WrapAndNoWrap) {
    const EdgeCase& c = GetParam();
    OpenScreen s(12, 5);
    TextWindow* w = win_create(1, 1, 6, 3, 7);  // 6 x 3
    win_set_wrap(w, c.wrap);
    win_show(w);
    // "top" marks row 0: where a case scrolls, its disappearance from the expected rows proves it.
    win_puts(w, "top");
    win_move(w, c.x, c.y);
    win_puts(w, c.text);
    if (c.putc_after) win_putc(w, 'x');
    EXPECT_EQ(window_rows(s.backend, w), c.rows);
    EXPECT_EQ(win_get_x(w), c.cx);
    EXPECT_EQ(win_get_y(w), c.cy);
}

// The window is 6 columns wide. Without wrap, "abcdef" from column 3 fills columns 3 to 5, drops
// "def" and leaves the cursor on column 5, where a further win_putc replaces the 'c'. With wrap,
// the cursor leaves the last column at once and not with the next character: 'z' at (5,2) scrolls
// immediately and the cursor ends at (0,2). A newline moves down, and scrolls on the last row, in
// both modes. Other control bytes take one cell each.
INSTANTIATE_TEST_SUITE_P(
    Cases, RightEdge,
    ::testing::Values(
        EdgeCase{"nowrap_cut", false, 3, 1, "abcdef", false, "top   |   abc|      ", 5, 1},
        EdgeCase{"nowrap_putc_overwrites", false, 3, 1, "abcdef", true, "top   |   abx|      ", 5, 1},
        EdgeCase{"nowrap_newline_still_moves", false, 3, 0, "abcdef\ngh", false, "topabc|gh    |      ", 2, 1},
        EdgeCase{"wrap_continues", true, 3, 1, "abcdef", false, "top   |   abc|def   ", 3, 2},
        EdgeCase{"wrap_last_cell_scrolls", true, 5, 2, "z", false, "      |     z|      ", 0, 2},
        EdgeCase{"wrap_putc_last_cell_scrolls", true, 4, 2, "y", true, "      |    yx|      ", 0, 2},
        EdgeCase{"newline_on_last_row_scrolls", true, 0, 2, "end\n", false, "      |end   |      ", 0, 2},
        EdgeCase{"nowrap_newline_on_last_row", false, 0, 2, "a\nb", false, "      |a     |b     ", 1, 2},
        EdgeCase{"control_bytes_are_characters", false, 0, 1, "\r\t\x01", false, "top   |\r\t\x01   |      ", 3, 1}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(WindowScroll, MovesRowsUpBlanksInTheAttributeAndKeepsTheCursor) {
    OpenScreen s(8, 4);
    TextWindow* w = win_create(0, 0, 3, 2, 7);
    // Each "aaaa" fills its row exactly; with wrap the cursor would already have moved on and the
    // newline would skip a row.
    win_set_wrap(w, false);
    win_show(w);
    win_puts(w, "aaaa\nbbbb\ncc");
    win_set_attr(w, 0x30);
    win_scroll(w, 1);
    EXPECT_EQ(window_rows(s.backend, w), "bbbb|cc  |    ");
    // The new blank row takes the attribute set just before the scroll, while moved rows keep the
    // one they were written with.
    EXPECT_EQ(s.backend.cell(0, 2).attr, 0x30);
    EXPECT_EQ(s.backend.cell(0, 1).attr, 0x07);
    EXPECT_EQ(win_get_x(w), 2);
    EXPECT_EQ(win_get_y(w), 2);
    // Zero and negative counts must leave the window alone; a count beyond its three rows, such as
    // 99, blanks it all.
    win_scroll(w, 0);
    win_scroll(w, -4);
    EXPECT_EQ(window_rows(s.backend, w), "bbbb|cc  |    ");
    win_scroll(w, 99);
    EXPECT_EQ(window_rows(s.backend, w), "    |    |    ");
}

TEST(WindowOutput, BatchedOutputAppearsInOneRefresh) {
    OpenScreen s(20, 6);
    TextWindow* w = win_create(0, 0, 19, 5, 7);
    win_show(w);
    win_set_immediate(w, false);
    int frames = s.backend.frames();
    std::string before = s.dump();
    for (int i = 0; i < 6; ++i) {
        win_move(w, 0, i);
        win_puts(w, "row ");
        win_putc(w, static_cast<unsigned char>('0' + i));
    }
    win_scroll(w, 1);
    win_clear_eol(w, 3, 0);
    // Output, scroll and clearing alike must be held back, with neither a changed cell nor a new
    // frame.
    EXPECT_EQ(s.dump(), before);
    EXPECT_EQ(s.backend.frames(), frames);
    win_set_immediate(w, true);
    EXPECT_EQ(s.backend.frames(), frames + 1);
    // The scroll moved "row 1" up to row 0, and the clearing from column 3 then cut it to "row";
    // "row 5" ended on row 4. The single frame must show the result of all steps in their order.
    EXPECT_EQ(s.backend.row_text(0), "row                 ");
    EXPECT_EQ(s.backend.row_text(4), "row 5               ");
    EXPECT_FALSE(w->dirty);
    // Immediate output after that goes straight to the screen again.
    win_move(w, 0, 5);
    win_puts(w, "now");
    EXPECT_EQ(s.backend.row_text(5), "now                 ");
}

TEST(WindowOutput, ClearAndClearToEndOfLine) {
    OpenScreen s(8, 3);
    auto handle = std::make_unique<Window>(0, 0, 5, 1, 0x20);
    handle->show();
    win_puts(handle->text(), "abcdef");
    win_move(handle->text(), 2, 0);
    // Without arguments the clearing starts at the cursor, here column 2; with arguments it starts
    // at the given place.
    handle->clear_eol();
    EXPECT_EQ(s.backend.row_text(0), "ab      ");
    win_puts(handle->text(), "XYZ");
    // Only the first call has an effect: column 9 and row 7 lie outside this window of 6 by 2 and
    // must be ignored, not clamped.
    handle->clear_eol(1, 0).clear_eol(9, 0).clear_eol(0, 7);
    EXPECT_EQ(s.backend.row_text(0), "a       ");
    win_clear(handle->text());
    EXPECT_EQ(s.backend.row_text(0), "        ");
    EXPECT_EQ(s.backend.cell(5, 1).attr, 0x20);
    handle->hide();
}

TEST(WindowHandle, ReverseSwapsTheColoursAndCallsChain) {
    OpenScreen s(10, 3);
    Window window(0, 0, 4, 0, 0x17);
    ASSERT_NE(window.text(), nullptr);
    EXPECT_FALSE(window.text()->wrap) << "handles start without wrap";
    EXPECT_EQ(window.reverse().attribute(), 0x71);
    // Reversing swaps the two halves of the attribute, 0x17 to 0x71. The handle stands at 0x71
    // after the line before, so two more swaps lead back to 0x71.
    EXPECT_EQ(window.reverse().reverse().attribute(), 0x71);
    EXPECT_EQ(window.set_attribute(0x4E).reverse().attribute(), 0xE4);
    EXPECT_EQ(window.width(), 5);
    window.show().hide().show();
    EXPECT_EQ(s.backend.cell(0, 0).attr, 0x17) << "the cells keep the attribute they were made with";

    // x2 lies before x1, so no window is made. The handle must still accept each call, chained
    // ones included, and report attribute 0 and no stream.
    Window refused(5, 0, 4, 0, 7);
    EXPECT_EQ(refused.text(), nullptr);
    refused.show().reverse().clear_eol();
    EXPECT_EQ(refused.attribute(), 0);
    EXPECT_EQ(refused.open_stream(), nullptr);
}

TEST(WindowStream, BytesReachTheWindowInOrderByTheClose) {
    OpenScreen s(10, 3);
    Window window(0, 0, 9, 2, 7);
    win_set_wrap(window.text(), true);
    window.show();
    std::FILE* stream = window.open_stream();
    ASSERT_NE(stream, nullptr);
    std::fprintf(stream, "out %d\n", 42);
    std::fputs("0123456789ab", stream);
    // The stream may buffer, so the screen is checked only after the close. The twelve digits and
    // letters fill row 1 and wrap, which is why wrap was turned on.
    EXPECT_EQ(window.close_stream(stream), 0);
    EXPECT_EQ(s.dump(), screen_text({"out 42    ", "0123456789", "ab        "}));

    std::FILE* other = std::tmpfile();
    ASSERT_NE(other, nullptr);
    // A stream that win_open_stream did not make is refused and left open, so the test still
    // closes it itself.
    EXPECT_EQ(win_close_stream(other), -1);
    EXPECT_EQ(win_close_stream(nullptr), -1);
    std::fclose(other);
    // A second close of the same stream is refused too.
    std::FILE* again = win_open_stream(window.text());
    EXPECT_EQ(win_close_stream(again), 0);
    EXPECT_EQ(win_close_stream(again), -1);
}

TEST(WindowStream, StreamOfAWindowDestroyedMeanwhileSwallowsItsBytes) {
    OpenScreen s(10, 3);
    auto window = std::make_unique<Window>(0, 0, 9, 2, 7);
    window->show();
    std::FILE* stream = window->open_stream();
    ASSERT_NE(stream, nullptr);
    std::fputs("late", stream);
    window->hide();
    window.reset();
    // The bytes may still be in the stream's buffer when the window goes. The close must flush
    // them without touching the dead window, and still report success.
    EXPECT_EQ(win_close_stream(stream), 0);
    EXPECT_EQ(s.backend.row_text(0), "          ");
}

}  // namespace
}  // namespace screen
