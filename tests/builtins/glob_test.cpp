#include <chrono>
#include <string>
#include <vector>

#include "builtins/glob.h"
#include "tests/builtins/pure_case.h"
#include "util/dbcs.h"

namespace {

using puretest::Case;

class GlobMatchTest : public puretest::CaseTest {};
TEST_P(GlobMatchTest, ValueAndMessages) { check(); }

constexpr const char* kFailed = "glob-match: failed to compile\n";
constexpr const char* kUsage = "(glob-match <globstring> <string>)\n";

const Case kPatternSets[] = {
    {"(list (glob-match \"*.c *.h\" \"foo.H\") (glob-match \"*.c *.h\" \"bar.c\") (glob-match \"*.c *.h\" \"foo.cpp\"))",
     "(1 1 nil)"},
    {"(glob-match \"ABC\" \"abc\")", "1"},
    {"(glob-match \"a,b\" \"A,B\")", "1"},
    // two spaces in a row enclose an empty pattern, which matches the empty name
    {"(list (glob-match \"*.c  *.h\" \"\") (glob-match \"*.c *.h\" \"\") (glob-match \"a \" \"\"))", "(1 nil 1)"},
};
INSTANTIATE_TEST_SUITE_P(PatternSets, GlobMatchTest, ::testing::ValuesIn(kPatternSets));

const Case kStars[] = {
    // a leading * never matches a leading dot
    {"(list (glob-match \"*\" \".profile\") (glob-match \".*\" \".profile\") (glob-match \"?*\" \".profile\"))",
     "(nil 1 1)"},
    {"(glob-match \"*\" \"\")", "1"},
    {"(list (glob-match \"a*\" \"a\") (glob-match \"a**\" \"a\") (glob-match \"a**\" \"ab\"))", "(1 nil 1)"},
    {"(list (glob-match \"a*b*c\" \"aXbYc\") (glob-match \"a*b*c\" \"aXbY\"))", "(1 nil)"},
    {"(list (glob-match \"a\\\\*\" \"a*\") (glob-match \"a\\\\*\" \"ab\"))", "(1 nil)"},
    {"(glob-match \"a?c\" \"ac\")", "nil"},
};
INSTANTIATE_TEST_SUITE_P(Stars, GlobMatchTest, ::testing::ValuesIn(kStars));

const Case kClasses[] = {
    {"(glob-match \"[a-c]x\" \"Bx\")", "1"},
    {"(list (glob-match \"[^0-9]*\" \"9a\") (glob-match \"[^0-9]*\" \"a9\"))", "(nil 1)"},
    {"(glob-match \"[ab0-9]\" \"a\")", "1"},  // an earlier member is not cancelled by a later range
    {"(list (glob-match \"[-f]\" \"A\") (glob-match \"[-f]\" \"5\") (glob-match \"[-f]\" \"g\"))", "(1 1 nil)"},
    {"(list (glob-match \"[x-]\" \"Y\") (glob-match \"[x-]\" \"z\") (glob-match \"[x-]\" \"a\"))", "(1 1 nil)"},
    {"(list (glob-match \"[abc]\" \"d\") (glob-match \"[^abc]\" \"d\") (glob-match \"[a]\" \"\"))", "(nil 1 nil)"},
};
INSTANTIATE_TEST_SUITE_P(Classes, GlobMatchTest, ::testing::ValuesIn(kClasses));

const Case kAlternatives[] = {
    {"(list (glob-match \"{foo,bar}.c\" \"BAR.C\") (glob-match \"{foo,bar}.c\" \"baz.c\"))", "(1 nil)"},
    // the first alternative that fits is taken and never reconsidered
    {"(glob-match \"{a,ab}c\" \"abc\")", "nil"},
    {"(list (glob-match \"x{,y}z\" \"xz\") (glob-match \"x{,y}z\" \"xyz\"))", "(1 nil)"},
    {"(glob-match \"{a,b}\" \"\")", "nil"},
};
INSTANTIATE_TEST_SUITE_P(Alternatives, GlobMatchTest, ::testing::ValuesIn(kAlternatives));

const Case kDoubleByte[] = {
    {"(list (glob-match \"あ?\" \"あい\") (glob-match \"?\" \"あ\") (glob-match \"??\" \"あ\"))", "(1 1 nil)"},
    {"(list (glob-match \"あ\" \"あ\") (glob-match \"あ\" \"い\"))", "(1 nil)"},
    {"(glob-match \"[あ-う]\" \"い\")", "1"},
    // second bytes equal to \ [ and { are never escapes or operators
    {"(list (glob-match \"*ソ\" \"xソ\") (glob-match \"ゼ*\" \"ゼx\") (glob-match \"ボ\" \"ボ\"))", "(1 1 1)"},
    {"(glob-match \"*\" \"ソ\")", "1"},
};
INSTANTIATE_TEST_SUITE_P(DoubleByte, GlobMatchTest, ::testing::ValuesIn(kDoubleByte));

const Case kErrors[] = {
    {"(glob-match \"[ab\" \"a\")", "nil", kFailed},
    {"(glob-match \"ab]\" \"ab\")", "nil", kFailed},
    {"(glob-match \"{a,b\" \"a\")", "nil", kFailed},
    {"(glob-match \"a}\" \"a\")", "nil", kFailed},
    {"(glob-match \"*.c [ab\" \"x.c\")", "nil", kFailed},  // one bad pattern spoils the set
    {"(glob-match 5 \"a\")", "nil", kUsage},
    {"(glob-match \"a\" nil)", "nil", kUsage},
    {"(glob-match \"a\" 'a)", "nil", kUsage},
    // an escaped lower-case letter never matches: names compare upper-cased
    {"(list (glob-match \"\\\\a\" \"a\") (glob-match \"\\\\a\" \"A\"))", "(nil nil)"},
    // the subject holds 259 bytes; longer names never match
    {"(list (glob-match \"*\" (string-fill 65 259)) (glob-match \"*\" (string-fill 65 260)))", "(1 nil)"},
};
INSTANTIATE_TEST_SUITE_P(Errors, GlobMatchTest, ::testing::ValuesIn(kErrors));

// The Glob alone, with the code page 932 lead-byte table filled as at start.
class GlobUnit : public ::testing::Test {
protected:
    void SetUp() override { util::nls_init(); }
};

std::vector<builtins::GlobToken> tokens_of(const char* text) {
    builtins::Glob glob(text);
    EXPECT_TRUE(glob.ok()) << text;
    return glob.ok() ? glob.patterns().front().tokens : std::vector<builtins::GlobToken>{};
}

TEST_F(GlobUnit, OperatorsAndLiteralsHaveTheirTokens) {
    using V = std::vector<builtins::GlobToken>;
    EXPECT_EQ(tokens_of("*?[]{,}"), (V{298, 319, 347, 349, 379, 300, 381, 0}));
    EXPECT_EQ(tokens_of("a,\\b\\*"), (V{'A', ',', 'b', '*', 0}));
    EXPECT_EQ(tokens_of("\xE3\x81\x82"), (V{0xE381, 0x82, 0}));  // a lead byte at the end stands alone
    EXPECT_EQ(tokens_of("x\\"), (V{'X', '\\', 0}));
    EXPECT_EQ(tokens_of(""), (V{0}));
}

TEST_F(GlobUnit, OverlongPatternTextDoesNotCompile) {
    EXPECT_TRUE(builtins::Glob(std::string(builtins::Glob::kMaxPatternText, '*')).ok());
    EXPECT_FALSE(builtins::Glob(std::string(builtins::Glob::kMaxPatternText + 1, '*')).ok());
}

// Many stars against a long name that almost fits: a plain backtracking
// match would take exponential time.
TEST_F(GlobUnit, ManyStarsStayFast) {
    auto start = std::chrono::steady_clock::now();
    builtins::Glob glob("*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b");
    ASSERT_TRUE(glob.ok());
    EXPECT_FALSE(glob.match(std::string(259, 'a')));
    EXPECT_TRUE(glob.match(std::string(258, 'a') + "b"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST_F(GlobUnit, NameWithNulStopsThere) {
    builtins::Glob glob("ab");
    EXPECT_TRUE(glob.match(std::string_view("ab\0cd", 5)));
}

}  // namespace
