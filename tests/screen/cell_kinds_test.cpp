// Which cells form a double-byte character is decided by the window that
// wrote them: a half cut by a window's edge, by the screen's edge or by a
// window above shows as '?', and never pairs with a neighbour's byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/glyph_row.h"
#include "screen/window.h"
#include "screen/window_handle.h"
#include "tests/screen/screen_fixture.h"

namespace screen {
namespace {

using testing::OpenScreen;

#define NICHI "\x93\xfa"  // 日
#define HON "\x96\x7b"    // 本 (its trail byte is '{')
#define GO "\x8c\xea"     // 語
#define HA "\x89\x48"     // 羽 (its trail byte is 'H')

void print(Window& w, int x, int y, const char* text) {
    win_move(w.text(), x, y);
    win_puts(w.text(), text);
}

// A window ending in the lead byte of a character its edge cuts, beside
// one that starts with "Hello!": the lead and 'H' are no 羽.
TEST(CellKinds, AHalfCutByAWindowsEdgeIsASubstitute) {
    OpenScreen s(12, 1);
    Window left(0, 0, 5, 0, 7), right(6, 0, 11, 0, 7);
    left.show();
    right.show();
    print(left, 0, 0, "abcde" HA);  // the trail falls past the edge
    print(right, 0, 0, "Hello!");
    EXPECT_EQ(s.backend.shown_row(0), "abcde?Hello!");
}

// A dialog over a row of names: the halves whose partners it covers show
// as '?'; hiding it brings the characters back whole.
TEST(CellKinds, AWindowAboveLeavesLoneHalvesBeside) {
    OpenScreen s(12, 2);
    Window names(0, 0, 11, 1, 7);
    names.show();
    print(names, 0, 0, NICHI HON GO NICHI HON GO);
    Window dialog(3, 0, 8, 1, 0x1F);
    dialog.show();
    EXPECT_EQ(s.backend.shown_row(0), NICHI "?      ?" GO);
    dialog.hide();
    EXPECT_EQ(s.backend.shown_row(0), NICHI HON GO NICHI HON GO);
    // Drawn again while the dialog covers it, the row keeps the rule.
    dialog.show();
    print(names, 0, 0, GO NICHI HON GO NICHI HON);
    EXPECT_EQ(s.backend.shown_row(0), GO "?      ?" HON);
}

// A window shown over one half of a pair drawn before it.
TEST(CellKinds, CoveringTheTrailLaterLeavesTheLeadLone) {
    OpenScreen s(8, 1);
    Window below(0, 0, 7, 0, 7);
    below.show();
    print(below, 0, 0, "ab" HA "cdef");
    Window above(3, 0, 3, 0, 7);
    above.show();
    print(above, 0, 0, "H");
    EXPECT_EQ(s.backend.shown_row(0), "ab?Hcdef");
}

// The screen's edges cut too: a window starting left of column 0 and one
// reaching past the last column.
TEST(CellKinds, TheScreensEdgeCutsAPair) {
    OpenScreen s(6, 2);
    Window off_left(-1, 0, 4, 0, 7);
    off_left.show();
    print(off_left, 0, 0, NICHI HON "xy");  // 日 straddles column 0
    EXPECT_EQ(s.backend.shown_row(0), "?" HON "xy ");
    Window off_right(3, 1, 8, 1, 7);
    off_right.show();
    print(off_right, 0, 0, "ab" NICHI);  // 日 straddles the last column
    EXPECT_EQ(s.backend.shown_row(1), "   ab?");
}

// One byte at a time (win_putc) pairs the lead with its trail when the
// trail comes; a trail overwritten later leaves its lead lone.
TEST(CellKinds, BytesWrittenOneAtATime) {
    OpenScreen s(6, 1);
    Window w(0, 0, 5, 0, 7);
    w.show();
    win_move(w.text(), 0, 0);
    for (char c : std::string("a" NICHI "b")) win_putc(w.text(), static_cast<unsigned char>(c));
    EXPECT_EQ(s.backend.shown_row(0), "a" NICHI "b  ");
    win_move(w.text(), 2, 0);
    win_putc(w.text(), ' ');
    EXPECT_EQ(s.backend.shown_row(0), "a? b  ");
}

// The glyphs a terminal gets follow the kinds: a lone half is '?' even
// where its byte would pair with the next cell's.
TEST(CellKinds, GlyphsFollowTheKinds) {
    util::nls_init();
    const Cell cells[] = {{0x89, 7}, {'H', 7}, {0x93, 7}, {0xfa, 7}};
    const CellKind kinds[] = {CellKind::Lone, CellKind::Single, CellKind::Lead, CellKind::Trail};
    std::vector<Glyph> glyphs;
    layout_row(cells, kinds, 4, glyphs, [](char32_t) { return 2; });
    ASSERT_EQ(glyphs.size(), 3u);
    EXPECT_EQ(glyphs[0].ch, kSubstitute);
    EXPECT_EQ(glyphs[1].ch, U'H');
    EXPECT_EQ(glyphs[2].ch, U'\u65E5');  // 日
    layout_row(cells, nullptr, 4, glyphs, [](char32_t) { return 2; });
    EXPECT_EQ(glyphs[0].ch, U'\u7FBD') << "without kinds the cells pair by themselves (羽)";
}

}  // namespace
}  // namespace screen
