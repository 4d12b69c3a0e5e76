// How rows of code page 932 cells are drawn on a Unicode terminal.
#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "screen/glyph_row.h"
#include "util/dbcs.h"
#include "util/encoding.h"

namespace screen {
namespace {

// Feeds byte strings to layout_row and compares the glyphs, which render turns back into UTF-8,
// with an expected text. The width function passed in each call stands in for the terminal and
// decides whether a character takes one column, takes two or cannot be shown. The parameterised
// test also checks that the glyphs cover the cells without gap or overlap, and a separate test
// follows the attributes of a pair drawn as two glyphs. Both tests call util::nls_init before
// layout_row.
int cjk_width(char32_t c) { return c < 0x1100 || (c >= 0xFF61 && c <= 0xFF9F) ? 1 : 2; }
int narrow_width(char32_t) { return 1; }
// A width of -1 says the terminal cannot show the character. The pair 0x93 0xFA between a and b
// then comes out as two question marks, so b keeps its column.
int ascii_only_width(char32_t c) { return c < 0x80 ? 1 : -1; }

struct GlyphCase {
    const char* name;
    // A std::string, since the nul case needs a zero byte that still counts towards the length.
    std::string bytes;
    WidthFunction width;
    const char* drawn;  // UTF-8; reverse video in brackets
};

void PrintTo(const GlyphCase& c, std::ostream* os) { *os << c.name; }

class RowLayout : public ::testing::TestWithParam<GlyphCase> {};

std::string render(const std::vector<Glyph>& glyphs) {
    std::string text;
    for (const Glyph& g : glyphs) {
        if (g.reverse) text += '[';
        util::append_utf8(text, g.ch);
        if (g.reverse) text += ']';
    }
    return text;
}

TEST_P(RowLayout, CellsBecomeGlyphsOverExactlyTheirColumns) {
    const GlyphCase& c = GetParam();
    util::nls_init();
    std::vector<Cell> cells;
    // The cell's index goes into its attribute: 0x10, 0x11, 0x12 and so on. A glyph that took its
    // attribute from a neighbouring cell therefore fails the check below.
    for (char b : c.bytes)
        cells.push_back(Cell{static_cast<unsigned char>(b), static_cast<unsigned char>(0x10 + cells.size())});
    std::vector<Glyph> glyphs;
    layout_row(cells.data(), static_cast<int>(cells.size()), glyphs, c.width);
    EXPECT_EQ(render(glyphs), c.drawn);
    // The glyphs tile the row: each starts where the one before ended and
    // takes the attribute of its first cell.
    int column = 0;
    for (const Glyph& g : glyphs) {
        EXPECT_EQ(g.column, column);
        EXPECT_TRUE(g.width == 1 || g.width == 2);
        EXPECT_EQ(g.attr, cells[static_cast<std::size_t>(g.column)].attr);
        EXPECT_NE(g.ch, U'\0');
        column += g.width;
    }
    EXPECT_EQ(column, static_cast<int>(cells.size()));
}

// A hex escape swallows every hex digit after it, so literals are split before letters such as B
// or b.
INSTANTIATE_TEST_SUITE_P(
    Cases, RowLayout,
    ::testing::Values(
        GlyphCase{"ascii", "Az~ ", cjk_width, "Az~ "},
        GlyphCase{"wide_pairs", "A\x93\xfa\x96\x7b" "B", cjk_width, "A日本B"},
        GlyphCase{"narrow_pair_gets_a_space", "\x83\xbf" "x", cjk_width, "α x"},
        GlyphCase{"narrow_terminal", "\x93\xfa", narrow_width, "日 "},
        GlyphCase{"terminal_cannot_show", "a\x93\xfa" "b", ascii_only_width, "a??b"},
        GlyphCase{"halfwidth_katakana", "\xb1\xdf", cjk_width, "ｱﾟ"},
        GlyphCase{"escaped_bytes", "\xf0\x41.\xf0\x80.\xf0\xfc", cjk_width, "[F][E].[8][0].[F][C]"},
        GlyphCase{"control_bytes", "\x01\x1f\x7f\t\x1b", cjk_width, "?????"},
        GlyphCase{"nul", std::string(1, '\0'), cjk_width, "?"},
        GlyphCase{"bytes_without_a_character", "\x80\xa0\xfd\xfe\xff", cjk_width, "?????"},
        GlyphCase{"lone_lead_at_the_end", "ab\x93", cjk_width, "ab?"},
        GlyphCase{"lead_before_a_non_trail", "\x93 \x93\x7f", cjk_width, "? ??"},
        GlyphCase{"unassigned_pair", "\x85\x40", cjk_width, "??"},
        GlyphCase{"user_defined_pair", "\xf0\x43", cjk_width, "??"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(RowLayout, EachHalfOfANarrowPairKeepsItsAttribute) {
    util::nls_init();
    // At width 1 the kanji fills only the first column; the second gets a blank glyph with the
    // second cell's attribute.
    Cell cells[2] = {{0x93, 0x1E}, {0xfa, 0x4F}};
    std::vector<Glyph> glyphs;
    layout_row(cells, 2, glyphs, narrow_width);
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_EQ(glyphs[0].attr, 0x1E);
    EXPECT_EQ(glyphs[1].ch, U' ');
    EXPECT_EQ(glyphs[1].attr, 0x4F);
}

}  // namespace
}  // namespace screen
