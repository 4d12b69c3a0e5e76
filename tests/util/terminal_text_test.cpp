// Text for a terminal that reads the error stream: nothing of a hostile
// name reaches it as a control sequence.
#include "util/terminal_text.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "util/dbcs.h"

namespace {

// The stream operator makes test output show the label instead of the raw control bytes.
struct Case {
    const char* label;
    std::string internal;
    std::string shown;
    friend std::ostream& operator<<(std::ostream& out, const Case& c) { return out << c.label; }
};

class TerminalSafe : public ::testing::TestWithParam<Case> {};

TEST_P(TerminalSafe, ShowsWhatTheScreenShows) {
    // Fills the lead-byte table, without which pairs would be judged as two separate bytes.
    util::nls_init();
    EXPECT_EQ(util::terminal_safe(GetParam().internal), GetParam().shown) << GetParam().label;
}

// A control byte becomes one question mark and the harmless rest of its sequence stays. In the
// escaped case, F0 9B carries the byte 9B itself, while F0 41 stands for FD + (41 - 40) = FE.
const Case kCases[] = {
    {"plain text, line feed and tab stay", "a b\tc\n", "a b\tc\n"},
    {"escape sequences lose their escape", "evil\x1b[31mred\x1b]0;t\x07", "evil?[31mred?]0;t?"},
    {"delete and NUL-free controls", std::string("x\x7fy\x01z"), "x?y?z"},
    {"a double-byte character stays whole", "\x93\xfa\x96\x7b", "\x93\xfa\x96\x7b"},
    {"a trail byte that is a backslash stays with its lead", "\x83\x5c", "\x83\x5c"},
    {"half-width katakana stays", "\xb1\xb2", "\xb1\xb2"},
    {"escaped bytes are shown as hex", "bad-\xf0\x9b\xf0\x41", "bad-\\x9b\\xfe"},
    {"a lone lead byte at the end", "x\x93", "x?"},
    {"bytes without a character", "\x80\xa0", "??"},
};

// GoogleTest accepts only letters, digits and underscores in these names and needs them unique, so
// two labels must not differ in punctuation alone.
std::string case_name(const ::testing::TestParamInfo<Case>& param) {
    std::string name = param.param.label;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Texts, TerminalSafe, ::testing::ValuesIn(kCases), case_name);

}  // namespace
