// The bytes sent to bring a terminal to the next picture, read back by a
// small terminal of the test's own: what it shows must be the picture,
// whatever came before, and unchanged parts must cost nothing.
#include <gtest/gtest.h>

#include <clocale>
#include <random>
#include <string>
#include <vector>

#include "screen/terminal_output.h"
#include "tests/screen/test_terminal.h"

namespace screen {
namespace {

// Feeds rows of glyphs to TerminalOutput and checks the bytes it appends, either exactly or by
// playing them into a TestTerminal. The capabilities built here describe an ANSI terminal, and
// tests alter single entries to reach other cases. TerminalOutput remembers what it has sent, so
// the order of calls counts: enter comes first, draw_row then sends only differences from the
// earlier picture, and forget drops that memory. The methods append to the caller's string, so
// tests clear it to see one call's output alone.
TerminalCapabilities ansi_terminal(int colours) {
    TerminalCapabilities caps;
    caps.cursor_address = "\x1b[%i%p1%d;%p2%dH";
    caps.clear_screen = "\x1b[H\x1b[2J";
    caps.exit_attributes = "\x1b[0m";
    caps.bold = "\x1b[1m";
    caps.reverse = "\x1b[7m";
    if (colours > 0) {
        // Colours below 8 come out as 3 and the number, the others as 9 and the number less 8: 3
        // gives 33 and 11 gives 93. The background entry does the same with 4 and 10.
        caps.set_foreground = "\x1b[%?%p1%{8}%<%t3%p1%d%e9%p1%{8}%-%d%;m";
        caps.set_background = "\x1b[%?%p1%{8}%<%t4%p1%d%e10%p1%{8}%-%d%;m";
    }
    caps.colours = colours;
    caps.enter_full_screen = "\x1b[?1049h";
    caps.leave_full_screen = "\x1b[?1049l";
    caps.keypad_on = "\x1b[?1h\x1b=";
    caps.keypad_off = "\x1b[?1l\x1b>";
    caps.cursor_invisible = "\x1b[?25l";
    caps.cursor_normal = "\x1b[?25h";
    caps.cursor_very_visible = "\x1b[?12;25h";
    caps.auto_margins = true;
    caps.defers_wrap = true;
    return caps;
}

// A row of glyphs: text (ASCII, or U+4E00 and up as wide) in one attribute.
std::vector<Glyph> row_of(const std::u32string& text, unsigned char attr) {
    std::vector<Glyph> glyphs;
    int column = 0;
    for (char32_t c : text) {
        glyphs.push_back(Glyph{c, column, width_of(c), attr, false});
        // A wide character advances the column by two and still has a single entry, so a glyph's
        // index and its column can differ.
        column += width_of(c);
    }
    return glyphs;
}

class TerminalOutputTest : public testing::Test {
protected:
    void SetUp() override {
        // The name is copied into a string because the next setlocale call may overwrite the one
        // returned here.
        previous_locale_ = std::setlocale(LC_ALL, nullptr);
        ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
    }
    void TearDown() override { std::setlocale(LC_ALL, previous_locale_.c_str()); }

    std::string previous_locale_;
};

TEST_F(TerminalOutputTest, TheTerminalShowsEveryPictureAfterTheChangesAlone) {
    constexpr int kColumns = 30, kRows = 8;
    const std::u32string letters = U"abcXYZ 09-\u4E00\u4E8C";
    const unsigned char attrs[] = {0x07, 0x1E, 0x0B, 0x70, 0x4F};
    // The seed is fixed, so a failing round comes back with the same pictures on the next run.
    std::mt19937 random(7);
    auto random_row = [&] {
        std::vector<Glyph> glyphs;
        for (int column = 0; column < kColumns;) {
            char32_t c = letters[random() % letters.size()];
            // A wide character in column 29 would need a column 30 that does not exist; a blank
            // takes its place and the row ends exactly at the edge.
            if (column + width_of(c) > kColumns) c = U' ';
            glyphs.push_back(Glyph{c, column, width_of(c), attrs[random() % 5], random() % 9 == 0});
            column += width_of(c);
        }
        return glyphs;
    };

    TerminalOutput output(ansi_terminal(16));
    TestTerminal terminal(kColumns, kRows);
    std::string bytes;
    output.enter(kColumns, kRows, bytes);
    std::vector<std::vector<Glyph>> picture(kRows);
    for (int y = 0; y < kRows; ++y) {
        picture[static_cast<std::size_t>(y)] = random_row();
        output.draw_row(y, picture[static_cast<std::size_t>(y)], bytes);
    }
    // The bytes of enter are still in the string, so the terminal is cleared before the first
    // picture arrives.
    terminal.feed(bytes);
    expect_shows(terminal, picture, 0);

    for (int round = 1; round <= 200; ++round) {
        bytes.clear();
        for (int y = 0; y < kRows; ++y) {
            std::vector<Glyph>& row = picture[static_cast<std::size_t>(y)];
            // About a third of the rows are replaced, a third are edited in places and a third
            // stay the same. All are drawn, so unchanged rows are tested among changed ones.
            if (random() % 3 == 0) row = random_row();
            else if (random() % 2 == 0) {
                // A few glyphs of the row change, widths kept.
                for (Glyph& g : row)
                    if (random() % 6 == 0 && g.width == 1) g = Glyph{letters[random() % 7], g.column, 1, attrs[random() % 5], false};
            }
            output.draw_row(y, row, bytes);
        }
        terminal.feed(bytes);
        expect_shows(terminal, picture, round);
        ASSERT_FALSE(terminal.scrolled) << "round " << round;
    }

    // The same picture again costs nothing.
    bytes.clear();
    // Nothing is fed to the terminal here; the rows equal those last drawn, so not even a cursor
    // address may be sent.
    for (int y = 0; y < kRows; ++y) output.draw_row(y, picture[static_cast<std::size_t>(y)], bytes);
    EXPECT_EQ(bytes, "");
}

TEST_F(TerminalOutputTest, AChangeIsSentWhereItIsWithNothingElse) {
    TerminalOutput output(ansi_terminal(16));
    std::string bytes;
    output.enter(20, 4, bytes);
    for (int y = 0; y < 4; ++y) output.draw_row(y, row_of(U"....................", 0x07), bytes);

    struct Case {
        const char* name;
        std::u32string row;
        const char* sent;
    };
    // The cases run on the same row, each starting from the row the one before left, so their
    // order is part of the test. In the third, columns 4, 5 and 7 change and the dot in column 6
    // is sent along, cheaper than a second address. In the last, columns 0 and 19 change, and the
    // 18 cells between are skipped. Addresses count from 1, so row 2 is sent as 3.
    const Case cases[] = {
        {"one cell", U"....x...............", "\x1b[3;5Hx"},
        {"a short gap is written over", U"....x..y............", "\x1b[3;8Hy"},
        {"two cells a short gap apart", U"....ab.c............", "\x1b[3;5Hab.c"},
        {"a long gap is jumped", U"a...ab.c...........b", "\x1b[3;1Ha\x1b[3;20Hb"},
    };
    for (const Case& c : cases) {
        bytes.clear();
        output.draw_row(2, row_of(c.row, 0x07), bytes);
        EXPECT_EQ(bytes, c.sent) << c.name;
    }
}

TEST_F(TerminalOutputTest, EachStyleIsSetOnlyWhereItChanges) {
    TerminalOutput output(ansi_terminal(16));
    std::string bytes;
    output.enter(6, 1, bytes);
    bytes.clear();
    std::vector<Glyph> row = row_of(U"abcdef", 0x07);
    row[2].attr = row[3].attr = 0x1E;  // bright yellow on blue
    row[5].reverse = true;
    output.draw_row(0, row, bytes);
    // Every style starts with a reset, which also drops the colours, so both are sent again even
    // where only reverse is new, as for "f". In 0x1E the foreground 14 is sent as 93 and the
    // background 1 as 44: the PC's red and blue bits are swapped in ANSI numbering.
    EXPECT_EQ(bytes,
              "\x1b[0m\x1b[37m\x1b[40mab"
              "\x1b[0m\x1b[93m\x1b[44mcd"
              "\x1b[0m\x1b[37m\x1b[40me"
              "\x1b[0m\x1b[37m\x1b[40m\x1b[7mf");
}

TEST_F(TerminalOutputTest, FewerColoursMakeBrightBoldAndNoColoursReverse) {
    struct Case {
        int colours;
        unsigned char attr;
        const char* style;
    };
    // With 8 colours the bright bit of the foreground turns into bold, so 14 becomes bold 33,
    // while a bright background just loses it: 9 is sent as the plain blue 44. Without colours
    // only bold and reverse remain to tell attributes apart.
    const Case cases[] = {
        {8, 0x1E, "\x1b[0m\x1b[1m\x1b[33m\x1b[44m"},  // bright foreground bold
        {8, 0x9F, "\x1b[0m\x1b[1m\x1b[37m\x1b[44m"},  // bright background dark
        {0, 0x07, "\x1b[0m"},
        {0, 0x70, "\x1b[0m\x1b[7m"},
        {0, 0x0F, "\x1b[0m\x1b[1m"},
    };
    for (const Case& c : cases) {
        // A new output for each case, so no style remembered from the case before can shorten the
        // bytes.
        TerminalOutput output(ansi_terminal(c.colours));
        std::string bytes;
        output.enter(1, 1, bytes);
        bytes.clear();
        output.draw_row(0, row_of(U"x", c.attr), bytes);
        EXPECT_EQ(bytes, std::string(c.style) + "x") << c.colours << " colours, attribute " << int{c.attr};
    }
}

// Writing the last cell of the screen scrolls a terminal that wraps at
// once; there it stays as it was.
TEST_F(TerminalOutputTest, TheLastCellIsLeftAloneWhereWritingItWouldScroll) {
    for (bool defers_wrap : {true, false}) {
        TerminalCapabilities caps = ansi_terminal(16);
        caps.defers_wrap = defers_wrap;
        TerminalOutput output(caps);
        // The test terminal is the same in both rounds; only the capabilities given to the output
        // differ. The blank in the second round therefore means that "h" was never sent.
        TestTerminal terminal(4, 2);
        std::string bytes;
        output.enter(4, 2, bytes);
        output.draw_row(0, row_of(U"abcd", 0x07), bytes);
        output.draw_row(1, row_of(U"efgh", 0x07), bytes);
        terminal.feed(bytes);
        EXPECT_FALSE(terminal.scrolled);
        // The last column of the upper row is written in both rounds, since a wrap there only
        // moves to the next row.
        EXPECT_EQ(terminal.at(3, 0).ch, U'd');
        EXPECT_EQ(terminal.at(2, 1).ch, U'g');
        EXPECT_EQ(terminal.at(3, 1).ch, defers_wrap ? U'h' : U' ') << "defers wrap " << defers_wrap;
    }
}

TEST_F(TerminalOutputTest, TheCursorShowsWhereAndAsAskedWithEachChangeSentOnce) {
    TerminalOutput output(ansi_terminal(16));
    std::string bytes;
    output.enter(10, 5, bytes);
    EXPECT_EQ(bytes, "\x1b[?1049h\x1b[?1h\x1b=\x1b[0m\x1b[H\x1b[2J");

    struct Step {
        int visibility, x, y;
        const char* sent;
    };
    // One output runs through the steps in order. Moving a hidden cursor sends nothing; when it is
    // shown, its address goes out before the sequence that makes it visible. Repeating a step is
    // free.
    const Step steps[] = {
        {0, 0, 0, "\x1b[?25l"}, {0, 3, 3, ""},
        {1, 3, 2, "\x1b[3;4H\x1b[?25h"}, {1, 3, 2, ""},
        {2, 5, 2, "\x1b[3;6H\x1b[?12;25h"}, {0, 5, 2, "\x1b[?25l"},
    };
    for (const Step& s : steps) {
        bytes.clear();
        output.place_cursor(s.visibility, s.x, s.y, bytes);
        EXPECT_EQ(bytes, s.sent) << s.visibility << " at " << s.x << "," << s.y;
    }

    bytes.clear();
    output.leave(bytes);
    // The cursor goes to the start of the last row, 5, before the terminal is put back.
    // leave_sequence is the same without that address.
    EXPECT_EQ(bytes, "\x1b[5;1H\x1b[0m\x1b[?25h\x1b[?1l\x1b>\x1b[?1049l");
    EXPECT_EQ(output.leave_sequence(), "\x1b[0m\x1b[?25h\x1b[?1l\x1b>\x1b[?1049l");
}

// Terminal descriptions for serial lines carry delays, "$<5>"; they are
// never sent as text.
TEST_F(TerminalOutputTest, DelaysInTheDescriptionAreNotSent) {
    TerminalCapabilities caps = ansi_terminal(0);
    caps.cursor_address = "\x1b[%i%p1%d;%p2%dH$<5>";
    caps.exit_attributes = "\x1b[m\x0f$<2>";
    caps.clear_screen = "\x1b[H\x1b[J$<50*/>";
    TerminalOutput output(caps);
    std::string bytes;
    output.enter(5, 2, bytes);
    // The text itself holds "$<", which must reach the terminal: only the description's strings
    // are stripped of delays, not what is drawn.
    output.draw_row(1, row_of(U"ab$<c", 0x70), bytes);
    EXPECT_EQ(bytes, "\x1b[?1049h\x1b[?1h\x1b=\x1b[m\x0f\x1b[H\x1b[J\x1b[2;1H\x1b[m\x0f\x1b[7mab$<c");
}

// The usual ANSI cursor address is made without the terminal library's
// formatter; it must come out as the formatter makes it, numbers of one to
// three digits included.
TEST_F(TerminalOutputTest, TheCommonCursorAddressComesOutAsTheDescriptionSaysIt) {
    TerminalCapabilities common = ansi_terminal(16);
    TerminalCapabilities spelled_out = common;
    spelled_out.cursor_address = "\x1b[%p1%{1}%+%d;%p2%{1}%+%dH";  // the same, said another way
    TerminalOutput fast(common), general(spelled_out);
    // The size is large enough for three-digit rows and columns.
    const int columns = 250, rows = 120;
    std::string fast_bytes, general_bytes;
    fast.enter(columns, rows, fast_bytes);
    general.enter(columns, rows, general_bytes);
    const std::u32string dots(columns, U'.');
    // The values lie on both sides of each change in length: counted from 1, 8 is sent as 9, 9 as
    // 10, 98 as 99 and 99 as 100.
    for (int y : {0, 8, 9, 10, 98, 99, 100, 119}) {
        for (int x : {0, 8, 9, 10, 98, 99, 100, 249}) {
            std::u32string row = dots;
            row[static_cast<std::size_t>(x)] = U'x';
            fast.draw_row(y, row_of(row, 0x07), fast_bytes);
            general.draw_row(y, row_of(row, 0x07), general_bytes);
        }
    }
    // Makes sure an address with two three-digit numbers really occurs, so that the comparison
    // below covers it.
    EXPECT_NE(fast_bytes.find("\x1b[100;250Hx"), std::string::npos);
    EXPECT_EQ(fast_bytes, general_bytes);
}

// After a resize or a program that used the terminal, the screen is
// cleared and drawn whole, even where the picture did not change.
TEST_F(TerminalOutputTest, AForgottenScreenIsDrawnWhole) {
    TerminalOutput output(ansi_terminal(16));
    std::string bytes;
    output.enter(3, 1, bytes);
    output.draw_row(0, row_of(U"abc", 0x07), bytes);
    bytes.clear();
    output.forget(3, 1, bytes);
    output.draw_row(0, row_of(U"abc", 0x07), bytes);
    // The style is sent again along with the text, since the reset ended it. No cursor address is
    // needed, because clearing leaves the cursor at the top left, where the row begins.
    EXPECT_EQ(bytes, "\x1b[0m\x1b[H\x1b[2J\x1b[0m\x1b[37m\x1b[40mabc");
}

}  // namespace
}  // namespace screen
