// The matcher under string-match: bytes whatever the locale, and the escape
// that keeps a double-byte character whole.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "commands/regex_repeats.h"
#include "commands/string_match.h"
#include "util/dbcs.h"

namespace {

// The locale of a user with UTF-8 text, for the duration of a test.
class Utf8Locale {
public:
    Utf8Locale() : saved_(std::setlocale(LC_ALL, nullptr)) { ok = std::setlocale(LC_ALL, "C.UTF-8") != nullptr; }
    ~Utf8Locale() { std::setlocale(LC_ALL, saved_.c_str()); }
    Utf8Locale(const Utf8Locale&) = delete;
    Utf8Locale& operator=(const Utf8Locale&) = delete;
    bool ok = false;

private:
    std::string saved_;
};

TEST(StringMatch, BytesInAUtf8Locale) {
    util::nls_init();
    Utf8Locale utf8;
    ASSERT_TRUE(utf8.ok);
    // In UTF-8 these three bytes would be one character; here "." is one byte.
    EXPECT_EQ(commands::match_at_start(".", "\xE3\x81\x82").length, 1);
    // A byte that is no UTF-8 at all still matches itself and ".".
    EXPECT_EQ(commands::match_at_start("\x95.", "\x95\x40").length, 2);
    EXPECT_EQ(commands::match_at_start("[\x80-\xFF]*", "\x81\x82\x83z").length, 3);
}

TEST(StringMatch, SecondBytesThatAreSyntaxAreEscaped) {
    util::nls_init();
    // 0x95 0x5C and 0x83 0x5B: a backslash and a bracket as second bytes.
    EXPECT_EQ(commands::escape_double_byte("\x95\x5C" "a\\(\x83\x5B"), "\x95\\\x5C" "a\\(\x83\\\x5B");
    // A lead byte at the very end has no second byte to escape.
    EXPECT_EQ(commands::escape_double_byte("a\x95"), "a\x95");
    EXPECT_EQ(commands::match_at_start("\x95\x5C", "\x95\x5C\x95\x5C").length, 2);
    EXPECT_EQ(commands::match_at_start("\x83\x5B*", "\x83\x5B\x5B\x5Bx").length, 4);
}

TEST(StringMatch, CompileFailuresAndEmptyMatches) {
    util::nls_init();
    EXPECT_FALSE(commands::match_at_start("[a", "a").compiled);
    EXPECT_FALSE(commands::match_at_start("\\(a", "a").compiled);
    commands::RegexMatch empty = commands::match_at_start("x*", "abc");
    EXPECT_TRUE(empty.compiled);
    EXPECT_EQ(empty.length, 0);
    // The default syntax: + and ? are operators, \{ is not an interval.
    EXPECT_EQ(commands::match_at_start("ab+c?", "abbbcd").length, 5);
    EXPECT_EQ(commands::match_at_start("a{2}", "a{2}").length, 4);
}

TEST(StringMatch, PatternsThatWouldCompileForHoursAreRefused) {
    util::nls_init();
    struct Case {
        std::string pattern;
        bool refused;
    };
    auto nested = [](int depth) {
        std::string p;
        for (int i = 0; i < depth; ++i) p += "\\(";
        p += "a";
        for (int i = 0; i < depth; ++i) p += "\\)+";
        return p;
    };
    auto times = [](const std::string& unit, int n) {
        std::string p;
        for (int i = 0; i < n; ++i) p += unit;
        return p;
    };
    const Case cases[] = {
        {"a" + std::string(40, '+'), false},   // a run folds into one operator
        {"a*" + std::string(12, '+'), false},
        {nested(30), true},                     // nested groups, each repeated
        {times("\\(a*\\)*", 1000), true},       // many empty transitions
        {"\\(\\(\\(\\b\\)+\\)+\\)+", true},        // copies of an anchor
        {"\\(\\(\\(\\(^\\)+\\)+\\)+\\)+", true},
        {"\\(\\b\\|a\\)++", false},
        {"a" + std::string(8, '+'), false},
        {nested(8), false},
        {times("\\(a*\\)*", 100), false},
        {std::string(4000, 'c'), false},        // long but plain
        {"\\.\\(zip\\|lzh\\|tar\\.gz\\)$", false},
        {"[+]+[*]+\\++", false},                // '+' in a list or escaped is a character
    };
    for (const Case& c : cases) {
        commands::RegexMatch match = commands::match_at_start(c.pattern, "aaaa");
        EXPECT_EQ(match.too_large, c.refused) << c.pattern.substr(0, 60);
        if (c.refused) {
            EXPECT_FALSE(match.compiled);
        }
    }
}

TEST(StringMatch, RunsOfRepetitionOperatorsFoldIntoOne) {
    struct Case {
        const char* pattern;
        const char* folded;
    };
    const Case cases[] = {
        {"a++", "a+"},
        {"a??", "a?"},
        {"a+?", "a*"},
        {"a?+*", "a*"},
        {"z???????++???++??++", "z*"},
        {"\\(ab\\)*+c", "\\(ab\\)*c"},
        {"a+b+", "a+b+"},            // separate operands keep their own
        {"*+a", "*+a"},              // a leading '*' is a character, '+' repeats it
        {"\\(*+\\|?+\\)", "\\(*+\\|?+\\)"},
        {"^*+", "^*+"},              // after a leading anchor: left to the matcher
        {"\\++", "\\++"},            // an escaped '+' is a character
        {"[+*]+?", "[+*]*"},         // so are operator characters in a list
        {"[]+]++", "[]+]+"},
    };
    for (const Case& c : cases) EXPECT_EQ(commands::collapse_repeats(c.pattern), c.folded) << c.pattern;

    // Folding keeps what matches.
    util::nls_init();
    EXPECT_EQ(commands::match_at_start("ab+?c", "abbbc").length, 5);
    EXPECT_EQ(commands::match_at_start("ab+?c", "ac").length, 2);
    EXPECT_EQ(commands::match_at_start("ab??c", "abbc").length, 0);
    EXPECT_EQ(commands::match_at_start("z???????++???++??++", "zzzz").length, 4);
}

}  // namespace
