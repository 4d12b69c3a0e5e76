// The line editor driven by key scripts.
#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "screen/keys.h"
#include "screen/line_editor.h"
#include "tests/screen/screen_fixture.h"
#include "screen/window.h"
#include "screen/window_handle.h"

namespace screen {
namespace {

using testing::OpenScreen;

// Double-byte characters of code page 932.
#define NICHI "\x93\xfa"  // 日
#define HON "\x96\x7b"    // 本 (trail byte is '{')
#define GO "\x8c\xea"     // 語

// Not zero, so a result that forgets to add the field's own column to a window column fails.
constexpr int kFieldX = 1;  // the field's column in its window

struct EditCase {
    const char* name;
    const char* initial;
    // Byte offset into the initial text, not a count of characters. Out-of-range values are
    // allowed: 99 in "abc" becomes 3, -5 becomes 0, and 1 inside a pair moves back to 0.
    int cursor;
    // Includes one marker column at each side, so a width of 10 leaves 8 columns for text.
    int width;
    // Limit in bytes. With "abc" and a capacity of 4, a typed pair is dropped whole while a
    // following x still fits; initial text is cut the same way, without keeping half a pair.
    int capacity;
    // A double-byte character is two keys, lead byte first.
    std::vector<int> keys;
    // 0 when Enter ends the edit, -1 when Esc or Ctrl-G does; the text typed so far stays readable
    // in both cases.
    int result;
    const char* text;
    int cursor_after;
    // Byte offset of the first text byte shown. It has to fall on the start of a character.
    int scroll;
    const char* field;      // the field's columns on the screen afterwards
    int field_cursor;       // the cursor's column inside the field
};

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class LineEditing : public ::testing::TestWithParam<EditCase> {};

// The whole script is queued before the editor exists, so run() goes through it without waiting
// and has to stop at the ending key. The results are then checked twice: in the editor's own state
// and in what the backend shows.
TEST_P(LineEditing, KeyScript) {
    const EditCase& c = GetParam();
    OpenScreen s(30, 3);
    Window window(0, 1, 29, 1, 0x07);
    window.show();
    for (int key : c.keys) s.backend.push_key(key);
    LineEditor editor(window, kFieldX, 0, c.width, c.initial, c.cursor, 0x70, c.capacity);
    ASSERT_TRUE(editor.ok());
    EXPECT_EQ(editor.run(), c.result);
    EXPECT_STREQ(editor.text(), c.text);
    EXPECT_EQ(editor.cursor(), c.cursor_after);
    EXPECT_EQ(editor.scroll(), c.scroll);
    // Cutting by column works because a double-byte character takes two bytes in the row text and
    // two columns on the screen.
    EXPECT_EQ(s.backend.row_text(1).substr(kFieldX, static_cast<std::size_t>(c.width)), c.field);
    // For text that fills its columns byte by byte, field_cursor is 1 for the marker plus cursor
    // minus scroll: 30 - 26 + 1 = 5 in the first case.
    EXPECT_EQ(window.x(), kFieldX + c.field_cursor);
    EXPECT_EQ(s.backend.pending_keys(), 0u) << "every key was read";
    // Markers in the window's attribute, text in the editor's.
    EXPECT_EQ(s.backend.cell(kFieldX, 1).attr, 0x07);
    EXPECT_EQ(s.backend.cell(kFieldX + 1, 1).attr, 0x70);
    EXPECT_EQ(s.backend.cell(kFieldX + c.width - 1, 1).attr, 0x07);
    EXPECT_FALSE(s.backend.cursor_visible()) << "the cursor shows only while a key is awaited";
}

// Thirty bytes, far more than the 8 text columns of a field of width 10, so moving to the end must
// scroll.
const char kThirty[] = "abcdefghijklmnopqrstuvwxyz0123";

// When the cursor leaves the visible part, the expected scroll puts it half the text columns from
// the left: 30 - 4 = 26 after End, and 25 - 4 = 21 once five Lefts have passed 26. In the width 8
// case 7 - 3 = 4 would be the second byte of a pair, so the scroll is 3. A pair with only one free
// column left is not drawn at all: a blank and the right marker take its place.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineEditing,
    ::testing::Values(
        // Horizontal scrolling.
        EditCase{"end_scrolls_to_the_cursor", kThirty, 0, 10, 1024, {K_END, K_CR}, 0, kThirty, 30, 26,
                 "<0123     ", 5},
        EditCase{"home_shows_the_start", kThirty, 30, 10, 1024, {K_HOME, K_CR}, 0, kThirty, 0, 0, " abcdefgh>", 1},
        EditCase{"ctrl_e_ctrl_a", kThirty, 5, 10, 1024, {K_CTRL_E, K_CTRL_A, K_CR}, 0, kThirty, 0, 0,
                 " abcdefgh>", 1},
        EditCase{"left_past_the_scroll_recentres", kThirty, 30, 10, 1024,
                 {K_LEFT, K_LEFT, K_LEFT, K_LEFT, K_LEFT, K_CR}, 0, kThirty, 25, 21, "<vwxyz012>", 5},
        EditCase{"scroll_never_splits_a_character", "a" NICHI HON GO, 99, 8, 1024, {K_CR}, 0, "a" NICHI HON GO, 7, 3,
                 "<" HON GO "   ", 5},
        EditCase{"character_straddling_the_edge_is_left_out", "abcdefg" NICHI, 0, 10, 1024, {K_CR}, 0,
                 "abcdefg" NICHI, 0, 0, " abcdefg >", 1},
        // Double-byte moves and deletes.
        EditCase{"right_and_left_step_over_pairs", NICHI HON, 0, 10, 1024, {K_RIGHT, K_RIGHT, K_LEFT, K_CR}, 0,
                 NICHI HON, 2, 0, " " NICHI HON "     ", 3},
        EditCase{"ctrl_f_ctrl_b_step_over_pairs", NICHI "x" HON, 0, 10, 1024, {K_CTRL_F, K_CTRL_F, K_CTRL_B, K_CR},
                 0, NICHI "x" HON, 2, 0, " " NICHI "x" HON "    ", 3},
        EditCase{"del_removes_a_pair", NICHI HON, 0, 10, 1024, {K_DEL, K_CR}, 0, HON, 0, 0, " " HON "       ", 1},
        EditCase{"ctrl_d_removes_a_byte", "ab", 0, 10, 1024, {K_CTRL_D, K_CR}, 0, "b", 0, 0, " b        ", 1},
        EditCase{"backspace_removes_a_pair", "a" NICHI "b", 3, 10, 1024, {K_BACKSPACE, K_CR}, 0, "ab", 1, 0,
                 " ab       ", 2},
        EditCase{"backspace_after_a_brace_trail", HON, 2, 10, 1024, {K_BACKSPACE, K_CR}, 0, "", 0, 0,
                 "          ", 1},
        EditCase{"moves_and_deletes_at_the_ends_do_nothing", "ab", 0, 10, 1024,
                 {K_LEFT, K_BACKSPACE, K_END, K_RIGHT, K_DEL, K_CTRL_K, K_CR}, 0, "ab", 2, 0, " ab       ", 3},
        EditCase{"ctrl_k_cuts_at_the_cursor", "abcdef", 0, 10, 1024, {K_RIGHT, K_RIGHT, K_CTRL_K, K_CR}, 0, "ab", 2,
                 0, " ab       ", 3},
        EditCase{"typed_pair_goes_in_whole", "ab", 1, 10, 1024, {0x93, 0xfa, 'z', K_CR}, 0, "a" NICHI "zb", 4, 0,
                 " a" NICHI "zb    ", 5},
        EditCase{"second_byte_counts_by_its_low_bits", "", 0, 10, 1024, {0x93, 0x100 | 0xfa, K_CR}, 0, NICHI, 2, 0,
                 " " NICHI "       ", 3},
        // Capacity.
        EditCase{"full_text_ignores_typing", "abcd", 4, 10, 4, {'x', 0x93, 0xfa, K_CR}, 0, "abcd", 4, 0,
                 " abcd     ", 5},
        EditCase{"one_byte_left_takes_a_byte_not_a_pair", "abc", 3, 10, 4, {0x93, 0xfa, 'x', K_CR}, 0, "abcx", 4,
                 0, " abcx     ", 5},
        EditCase{"long_initial_text_is_cut", "abcde", 0, 10, 4, {K_CR}, 0, "abcd", 0, 0, " abcd     ", 1},
        EditCase{"cut_never_keeps_half_a_pair", "abc" NICHI, 0, 10, 4, {K_CR}, 0, "abc", 0, 0, " abc      ", 1},
        EditCase{"initial_cursor_past_the_end", "abc", 99, 10, 1024, {K_CR}, 0, "abc", 3, 0, " abc      ", 4},
        EditCase{"initial_cursor_inside_a_pair", NICHI, 1, 10, 1024, {K_CR}, 0, NICHI, 0, 0, " " NICHI "       ",
                 1},
        EditCase{"negative_initial_cursor", "abc", -5, 10, 1024, {K_CR}, 0, "abc", 0, 0, " abc      ", 1},
        // Ending.
        EditCase{"enter_accepts", "", 0, 10, 1024, {'h', 'i', K_CR}, 0, "hi", 2, 0, " hi       ", 3},
        EditCase{"esc_cancels", "", 0, 10, 1024, {'h', K_ESC}, -1, "h", 1, 0, " h        ", 2},
        EditCase{"ctrl_g_cancels", "", 0, 10, 1024, {K_CTRL_G}, -1, "", 0, 0, "          ", 1},
        EditCase{"other_keys_change_nothing", "ab", 1, 10, 1024, {K_F1, K_UP, K_CTRL_C, K_LF, 0x7F + 0x1000, K_CR},
                 0, "ab", 1, 0, " ab       ", 2}),
    [](const auto& row) { return std::string(row.param.name); });

// The third script ends between the two bytes of a pair. The single starved read shows that run()
// gives up at the first missing key, there too, and the lone lead byte never enters the text.
TEST(LineEditor, AnEmptyScriptCancelsInsteadOfWaiting) {
    for (std::vector<int> keys : {std::vector<int>{}, std::vector<int>{'a'}, std::vector<int>{'a', 0x93}}) {
        OpenScreen s(20, 2);
        Window window(0, 0, 19, 0, 7);
        window.show();
        for (int key : keys) s.backend.push_key(key);
        LineEditor editor(window, 0, 0, 10, "", 0, 0x70, 16);
        EXPECT_EQ(editor.run(), -1);
        EXPECT_EQ(s.backend.starved_reads(), 1);
        EXPECT_STREQ(editor.text(), keys.empty() ? "" : "a");
    }
}

// A width of 2 would hold the markers and no text. Such an editor drops even its initial text.
TEST(LineEditor, ATooNarrowFieldIsNotRun) {
    OpenScreen s(20, 2);
    Window window(0, 0, 19, 0, 7);
    window.show();
    s.backend.push_keys({'a', K_CR});
    for (int width : {2, 0, -4}) {
        LineEditor editor(window, 0, 0, width, "xyz", 1, 0x70, 16);
        EXPECT_FALSE(editor.ok());
        EXPECT_EQ(editor.run(), -1);
        EXPECT_STREQ(editor.text(), "");
    }
    // The keys were queued once for all three widths, so both still waiting means no run() read
    // one.
    EXPECT_EQ(s.backend.pending_keys(), 2u);
    EXPECT_EQ(s.backend.row_text(0), std::string(20, ' '));
}

// A key source that notes where the hardware cursor is at each key wait.
class WatchingKeys : public KeySource {
public:
    WatchingKeys(MemoryBackend& backend, std::vector<int> keys) : backend_(backend), keys_(std::move(keys)) {}
    int next_key(bool) override {
        // Noted before the key is handed out, so each entry shows the state left by the previous
        // key.
        seen.push_back(backend_.cursor_visible() ? backend_.cursor_position().x : -1);
        // After the script's end the editor gets kNoKey, which ends run() instead of looping.
        if (next_ >= keys_.size()) return kNoKey;
        return keys_[next_++];
    }
    std::vector<int> seen;  // cursor column, -1 when hidden

private:
    MemoryBackend& backend_;
    std::vector<int> keys_;
    std::size_t next_ = 0;
};

TEST(LineEditor, TheHardwareCursorShowsAtTheCursorDuringEachKeyWait) {
    OpenScreen s(20, 2);
    Window window(2, 1, 19, 1, 7);
    window.show();
    // Five keys give five waits. The cursor starts at 6 and is at 7 after a; it is hidden while
    // the second byte of the pair is awaited, stands at 9 once the pair is in, and Left takes it
    // back over both columns to 7.
    WatchingKeys keys(s.backend, {'a', 0x93, 0xfa, K_LEFT, K_CR});
    set_key_source(&keys);
    LineEditor editor(window, 3, 0, 8, "", 0, 0x70, 16);
    EXPECT_EQ(editor.run(), 0);
    // Window column 2 + field column 3 + marker + cursor offset.
    EXPECT_EQ(keys.seen, (std::vector<int>{6, 7, -1, 9, 7}));
    EXPECT_FALSE(s.backend.cursor_visible());
}

}  // namespace
}  // namespace screen
