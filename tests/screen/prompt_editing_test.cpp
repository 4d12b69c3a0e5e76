// The keys a prompt adds to the line editor: a prefilled text that
// typing replaces and movement keeps, Ctrl-U and Ctrl-W, the history on
// Up and Down, and Tab with its list of choices.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "screen/keys.h"
#include "screen/line_editor.h"
#include "screen/window_handle.h"
#include "tests/screen/screen_fixture.h"

namespace screen {
namespace {

using testing::OpenScreen;

#define NICHI "\x93\xfa"  // 日
#define HON "\x96\x7b"    // 本

struct PromptCase {
    const char* name;
    const char* initial;
    std::vector<int> keys;
    const char* text;  // after Enter
};

void PrintTo(const PromptCase& c, std::ostream* os) { *os << c.name; }

const std::vector<std::string> kHistory = {"first", "second"};

class PromptKeys : public ::testing::TestWithParam<PromptCase> {};

TEST_P(PromptKeys, EditTheText) {
    const PromptCase& c = GetParam();
    OpenScreen s(40, 3);
    Window window(0, 1, 39, 1, 0x07);
    window.show();
    for (int key : c.keys) s.backend.push_key(key);
    s.backend.push_key(K_CR);
    PromptOptions options;
    options.select_initial = true;
    options.shell_keys = true;
    options.history = &kHistory;
    LineEditor editor(window, 1, 0, 30, c.initial, 999, 0x70, 1024, options);
    EXPECT_EQ(editor.run(), 0);
    EXPECT_STREQ(editor.text(), c.text);
    EXPECT_EQ(s.backend.pending_keys(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PromptKeys,
    ::testing::Values(
        // The prefilled text starts selected.
        PromptCase{"enter_keeps_the_text", "/tmp/dir", {}, "/tmp/dir"},
        PromptCase{"typing_replaces_it", "/tmp/dir", {'/', 'u'}, "/u"},
        PromptCase{"a_typed_pair_replaces_it", "/tmp/dir", {0x93, 0xfa}, NICHI},
        PromptCase{"end_keeps_it_and_typing_appends", "/tmp/dir", {K_END, '2'}, "/tmp/dir2"},
        PromptCase{"left_keeps_it", "/tmp/dir", {K_LEFT, 'x'}, "/tmp/dixr"},
        PromptCase{"home_keeps_it", "/tmp/dir", {K_HOME, 'x'}, "x/tmp/dir"},
        PromptCase{"ctrl_a_keeps_it", "/tmp/dir", {K_CTRL_A, 'x'}, "x/tmp/dir"},
        PromptCase{"backspace_deletes_it_all", "/tmp/dir", {K_BACKSPACE, 'a'}, "a"},
        PromptCase{"del_deletes_it_all", "/tmp/dir", {K_DEL}, ""},
        PromptCase{"only_the_first_key_replaces", "ab", {'x', 'y'}, "xy"},
        // Ctrl-U to the start, Ctrl-W the word before the cursor.
        PromptCase{"ctrl_u_clears_the_selected_text", "/tmp/dir", {K_CTRL_U, 'b'}, "b"},
        PromptCase{"ctrl_u_deletes_to_the_start", "hello world", {K_END, K_LEFT, K_LEFT, K_CTRL_U}, "ld"},
        PromptCase{"ctrl_w_deletes_a_word_and_blanks", "one two  ", {K_END, K_CTRL_W}, "one "},
        PromptCase{"ctrl_w_twice", "cp a.txt /tmp/b", {K_END, K_CTRL_W, K_CTRL_W}, "cp "},
        PromptCase{"ctrl_w_at_the_start_does_nothing", "abc", {K_HOME, K_CTRL_W}, "abc"},
        PromptCase{"ctrl_w_over_pairs", NICHI " " HON NICHI, {K_END, K_CTRL_W}, NICHI " "},
        // History: Up older, Down newer, then the text being edited.
        PromptCase{"up_recalls_the_newest", "", {K_UP}, "second"},
        PromptCase{"up_up_the_oldest", "", {K_UP, K_UP, K_UP}, "first"},
        PromptCase{"down_after_the_newest_restores", "draft", {K_END, 'x', K_UP, K_UP, K_DOWN, K_DOWN}, "draftx"},
        PromptCase{"a_recalled_text_is_edited", "", {K_UP, K_BACKSPACE, 'X'}, "seconX"}),
    [](const auto& row) { return std::string(row.param.name); });

// The selection shows: the text part is drawn with the colours swapped
// until a key ends it.
TEST(PromptSelection, ShowsInSwappedColours) {
    OpenScreen s(30, 2);
    Window window(0, 0, 29, 0, 0x07);
    window.show();
    PromptOptions options;
    options.select_initial = true;
    s.backend.push_keys({K_END, K_CR});
    std::vector<int> attributes;
    struct Watch : KeySource {
        Watch(MemoryBackend& b, std::vector<int>& a) : backend(b), seen(a) {}
        int next_key(bool wait) override {
            seen.push_back(backend.cell(1, 0).attr);
            return backend.next_key(wait);
        }
        MemoryBackend& backend;
        std::vector<int>& seen;
    } watch(s.backend, attributes);
    set_key_source(&watch);
    LineEditor editor(window, 0, 0, 20, "abc", 3, 0x70, 64, options);
    EXPECT_TRUE(editor.selected());
    EXPECT_EQ(editor.run(), 0);
    set_key_source(&s.backend);
    EXPECT_FALSE(editor.selected());
    EXPECT_EQ(attributes, (std::vector<int>{0x07, 0x70})) << "selected: swapped; after End: the field's own";
}

// A plain field (read-line) has none of this: typing inserts, Ctrl-U and
// Ctrl-W and Up do nothing.
TEST(PromptKeysOff, ReadLineStaysAsItWas) {
    OpenScreen s(30, 2);
    Window window(0, 0, 29, 0, 0x07);
    window.show();
    s.backend.push_keys({'x', K_CTRL_U, K_CTRL_W, K_UP, K_TAB, K_CR});
    LineEditor editor(window, 0, 0, 20, "abc", 3, 0x70, 64);
    EXPECT_EQ(editor.run(), 0);
    EXPECT_STREQ(editor.text(), "abcx");
}

// Tab asks the completer; several choices show under the field until the
// next key.
class FixedCompleter : public Completer {
public:
    Completion complete(std::string_view text, int cursor) override {
        ++asked;
        seen = std::string(text) + "|" + std::to_string(cursor);
        return Completion{"/tmp/al", 7, {"alpha/", "alps.txt"}};
    }
    int asked = 0;
    std::string seen;
};

// Notes the screen at each key wait.
class ScreenAtEachKey : public KeySource {
public:
    ScreenAtEachKey(MemoryBackend& backend, std::vector<int> keys) : backend_(backend), keys_(std::move(keys)) {}
    int next_key(bool) override {
        rows.push_back(backend_.row_text(2));
        if (next_ >= keys_.size()) return kNoKey;
        return keys_[next_++];
    }
    std::vector<std::string> rows;  // row 2, under the field

private:
    MemoryBackend& backend_;
    std::vector<int> keys_;
    std::size_t next_ = 0;
};

TEST(PromptCompletion, TabCompletesAndListsTheChoicesUntilTheNextKey) {
    OpenScreen s(30, 5);
    Window window(0, 1, 29, 1, 0x07);
    window.show();
    FixedCompleter completer;
    PromptOptions options;
    options.completer = &completer;
    ScreenAtEachKey keys(s.backend, {'/', K_TAB, 'p', K_CR});
    set_key_source(&keys);
    LineEditor editor(window, 0, 0, 20, "", 0, 0x70, 64, options);
    EXPECT_EQ(editor.run(), 0);
    set_key_source(&s.backend);
    EXPECT_STREQ(editor.text(), "/tmp/alp");
    EXPECT_EQ(completer.asked, 1);
    EXPECT_EQ(completer.seen, "/|1");
    ASSERT_EQ(keys.rows.size(), 4u);
    EXPECT_EQ(keys.rows[1].find("alpha/"), std::string::npos) << "nothing listed before Tab";
    EXPECT_NE(keys.rows[2].find("alpha/"), std::string::npos) << keys.rows[2];
    EXPECT_NE(keys.rows[2].find("alps.txt"), std::string::npos) << keys.rows[2];
    EXPECT_EQ(keys.rows[3], std::string(30, ' ')) << "gone at the next key";
}

}  // namespace
}  // namespace screen
