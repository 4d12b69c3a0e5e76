/*
 * Evaluates short Lisp programs that use the string built-ins and compares the printed value and
 * the reported message with table rows. The tables feed one shared parameterised test, so a new
 * case is a new row. The tests at the end go around the interpreter and call format_text and
 * split_words directly, with the lead-byte table filled first. Positions, widths and lengths count
 * bytes, so a Japanese character takes two, and many rows show what happens when a limit falls in
 * its middle.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "builtins/format.h"
#include "builtins/strings.h"
#include "tests/builtins/pure_case.h"
#include "util/dbcs.h"

namespace {

using puretest::Case;

class StringTest : public puretest::CaseTest {};
TEST_P(StringTest, ValueAndMessages) { check(); }

// Integers join as decimal text and symbols by name, while nil and lists add nothing: "x", (1 2),
// -5 and "y" give x-5y. The long rows build 3000 + 3000 + 1 = 6001 bytes, and index 6000 is the
// final Z, code 90, so the end of a long result is checked as well as its length.
const Case kConcat[] = {
    {"(concat \"a\" 12 'b nil \"c\")", "\"a12bc\""},
    {"(concat)", "\"\""},
    {"(strcat \"x\" '(1 2) -5 \"y\")", "\"x-5y\""},
    {"(length (concat (string-fill 65 3000) (string-fill 66 3000) \"Z\"))", "6001"},
    {"(char (concat (string-fill 65 3000) (string-fill 66 3000) \"Z\") 6000)", "90"},
};
// GoogleTest names the cases by prefix and row index, as in Concat/StringTest.ValueAndMessages/0.
// A row put in the middle therefore renumbers the rows after it; a filter that picks a case by
// number has to follow.
INSTANTIATE_TEST_SUITE_P(Concat, StringTest, ::testing::ValuesIn(kConcat));

// Argument numbers start at 1, and a * takes an argument of its own. In (sprintf "%*d" "5" 1) the
// width "5" is argument 1, so that row expects this text too.
constexpr const char* kMismatch1 = "sprintf: argument 1 does not suit its conversion\n";
// A * can also use up the last argument: "%.*d" with only 3 takes the 3 as its precision and has
// nothing left to print.
constexpr const char* kMissing = "sprintf: the format needs more arguments\n";
constexpr const char* kUnsupported = "sprintf: unsupported conversion in the format\n";

// The * row pairs up as width 3 with 42, width -3 with 1 and precision -1 with 5: a negative width
// aligns left, giving "1  ", and a negative precision counts as none. Length modifiers narrow the
// value first: 70000 - 65536 = 4464 for %hd, 300 - 256 = 44 = 2c for %hhx, and %c turns 322 into
// 66, B. At the limit, 4093 + 2 bytes just fit into 4095, but after 4094 bytes the two-byte
// character is dropped whole, leaving 4094.
const Case kSprintf[] = {
    {"(sprintf \"%s=%d\" \"x\" 5)", "\"x=5\""},
    {"(sprintf \"%04x\" 255)", "\"00ff\""},
    {"(sprintf)", "nil"},
    {"(sprintf \"plain\")", "\"plain\""},
    {"(sprintf \"%s|%d\" 'sym nil)", "\"sym|0\""},
    {"(sprintf \"[%5.2s][%-4d][%*d][%*d][%.*d]\" \"abc\" 7 3 42 -3 1 -1 5)", "\"[   ab][7   ][ 42][1  ][5]\""},
    {"(sprintf \"%c%c\" 65 322)", "\"AB\""},
    {"(sprintf \"%hd %hhx %lu %hu\" 70000 300 -1 -1)", "\"4464 2c 4294967295 65535\""},
    {"(sprintf \"%#o %#x %#X %#x\" 8 255 255 0)", "\"010 0xff 0XFF 0\""},
    {"(sprintf \"%+d % d %+u\" 5 5 5)", "\"+5  5 5\""},
    {"(sprintf \"100%% %5%\")", "\"100% %\""},
    {"(sprintf \"%d\" 1 2 3)", "\"1\""},
    {"(sprintf \"a%cb\" 0)", "\"a\""},  // the NUL ends the text
    // a precision never splits a double-byte character
    {"(sprintf \"%.3s|\" \"あい\")", "\"あ|\""},
    // mismatches and missing arguments are reported; the result is nil
    {"(sprintf \"%d\" \"x\")", "nil", kMismatch1},
    {"(sprintf \"%x\" 'a)", "nil", kMismatch1},
    {"(sprintf \"%s\" 5)", "nil", kMismatch1},
    {"(sprintf \"%s\" nil)", "nil", kMismatch1},
    {"(sprintf \"%d %s\" 1 '(a))", "nil", "sprintf: argument 2 does not suit its conversion\n"},
    {"(sprintf \"%*d\" \"5\" 1)", "nil", kMismatch1},
    {"(sprintf \"%s %s\" \"a\")", "nil", kMissing},
    {"(sprintf \"%d\")", "nil", kMissing},
    {"(sprintf \"%.*d\" 3)", "nil", kMissing},
    {"(sprintf \"%f\" 1)", "nil", kUnsupported},
    {"(sprintf \"%e\" 1)", "nil", kUnsupported},
    {"(sprintf \"%n\" 1)", "nil", kUnsupported},
    {"(sprintf \"%p\" 1)", "nil", kUnsupported},
    {"(sprintf \"%lld\" 1)", "nil", kUnsupported},
    {"(sprintf \"%ls\" \"a\")", "nil", kUnsupported},
    {"(sprintf \"%1$d\" 1)", "nil", kUnsupported},
    {"(sprintf \"abc%\")", "nil", kUnsupported},
    {"(sprintf \"abc%-5\")", "nil", kUnsupported},
    {"(sprintf 5 1)", "nil", "(sprintf <format> <arg> ...)\n"},
    // the text is cut at 4095 bytes, never in the middle of a character
    {"(length (sprintf \"%5000d\" 1))", "4095"},
    {"(length (sprintf \"%2147483647d|%.2147483647d\" 1 2))", "4095"},
    {"(length (sprintf \"%s%s\" (string-fill 65 4094) \"あ\"))", "4094"},
    {"(length (sprintf \"%s%s\" (string-fill 65 4093) \"あ\"))", "4095"},
};
INSTANTIATE_TEST_SUITE_P(Sprintf, StringTest, ::testing::ValuesIn(kSprintf));

constexpr const char* kUpcaseCount = "string-upcase: (string-upcase string [startpoint] [endpoint])\n";

// The range is half open: 1 to 2 changes only the b of "abc". A start below 0 counts as 0, an end
// past the text stops at its length, and an end at or before the start changes nothing. An
// explicit nil is not the same as a missing argument: nil nil leaves "abc" alone, while no range
// converts all of it.
const Case kCase[] = {
    {"(string-upcase \"abc\" 1 2)", "\"aBc\""},
    {"(string-downcase \"ABC\" 1)", "\"Abc\""},
    {"(string-upcase \"abc\" 0 99)", "\"ABC\""},
    {"(string-upcase \"abc\")", "\"ABC\""},
    {"(string-upcase \"abc\" 2 1)", "\"abc\""},
    {"(string-upcase \"abc\" -5)", "\"ABC\""},
    {"(string-upcase \"abc\" 0 -1)", "\"abc\""},
    {"(string-upcase \"abc\" nil nil)", "\"abc\""},
    // both bytes of a double-byte character stay, also when start falls on
    // its second byte (the second byte of Ｂ is 'a', that of ア is 'A')
    {"(string-upcase \"Ｂb\")", "\"ＢB\""},
    {"(string-upcase \"Ｂb\" 1)", "\"ＢB\""},
    {"(string-downcase \"アA\")", "\"アa\""},
    {"(string-upcase \"aＢ\" 0 2)", "\"AＢ\""},
    {"(setq s \"abc\") (string-upcase s) s", "\"abc\""},
    {"(string-upcase)", "nil", kUpcaseCount},
    {"(string-upcase \"a\" 1 2 3)", "nil", kUpcaseCount},
    {"(string-downcase)", "nil", "string-downcase: (string-downcase string [startpoint] [endpoint])\n"},
    {"(string-downcase 5)", "nil", "string-downcase: 文字列を得られなかった\n"},
    {"(string-upcase nil)", "nil", "string-upcase: 文字列を得られなかった\n"},
};
INSTANTIATE_TEST_SUITE_P(CaseConversion, StringTest, ::testing::ValuesIn(kCase));

constexpr const char* kSubseqUsage = "subseq: 引き数は  文字列 整数 [整数]  です\n";

// The end is exclusive and both limits are clamped to the text, so -2 to 2 gives "ab". Bytes 1 to
// 5 of あいう are the second half of あ, all of い and the first half of う, hence space, い, space. A
// first argument that is not a string comes back unchanged along with the usage text, so 5 yields
// 5 and not nil.
const Case kSubseq[] = {
    {"(subseq \"abcdef\" 2)", "\"cdef\""},
    {"(subseq \"abcdef\" 1 3)", "\"bc\""},
    {"(subseq \"abc\" 5)", "\"\""},
    {"(subseq \"abc\" 1 99)", "\"bc\""},
    {"(subseq \"abc\" -2 2)", "\"ab\""},
    {"(subseq \"abc\" 1 -1)", "\"\""},
    // halves of double-byte characters become spaces: the width is kept
    {"(subseq \"あいう\" 1 5)", "\" い \""},
    {"(subseq \"あいう\" 0 3)", "\"あ \""},
    {"(subseq \"あいう\" 1)", "\" いう\""},
    {"(subseq \"あいう\" 2 4)", "\"い\""},
    {"(subseq \"あいう\" 1 2)", "\" \""},
    {"(subseq \"abc\")", "nil", kSubseqUsage},
    {"(subseq \"abc\" 1 2 3)", "nil", kSubseqUsage},
    {"(subseq 5 1)", "5", kSubseqUsage},
    {"(subseq nil 1)", "nil", kSubseqUsage},
};
INSTANTIATE_TEST_SUITE_P(Subseq, StringTest, ::testing::ValuesIn(kSubseq));

// A character code above 255 holds the lead byte first: あ is 130 * 256 + 160 = 33440, which is why
// char at index 0 gives 130. A negative code counts by its low byte: -191 + 256 = 65, A. The
// length of string-fill is in bytes and is rounded up to whole characters, so both 3 and 4 give
// two あ.
const Case kCharacters[] = {
    {"(string 65)", "\"A\""},
    {"(string 0)", "\"\""},
    {"(string 33440)", "\"あ\""},
    {"(string -191)", "\"A\""},
    {"(string nil)", "\"\""},
    {"(string-fill 45 3)", "\"---\""},
    {"(string-fill 33440 3)", "\"ああ\""},
    {"(string-fill 33440 4)", "\"ああ\""},
    {"(string-fill 65 0)", "\"\""},
    {"(string-fill 65 -3)", "\"\""},
    {"(string-fill 256 3)", "\"\""},
    {"(string-fill \"a\" 3)", "nil", "(string-fill <char> <n>)\n"},
    {"(string-fill 65 nil)", "nil", "(string-fill <char> <n>)\n"},
    {"(string-fill 65 2000000000)", "nil", "string-fill: the text would be too long\n"},
    {"(char \"abc\" 1)", "98"},
    {"(char \"abc\" 3)", "nil"},
    {"(char \"abc\" -1)", "nil"},
    {"(char \"あ\" 0)", "130"},
    {"(char 5 0)", "nil", "(char <string> <index>)\n"},
};
INSTANTIATE_TEST_SUITE_P(Characters, StringTest, ::testing::ValuesIn(kCharacters));

// The result is a byte index: in あxあ the last あ starts at 2 + 1 = 3. The second byte of ソ is 92,
// the backslash, so a plain byte search would stop at 1 where the row expects 2. Code 0 finds
// nothing, unlike C's strchr, which finds the terminator. In the near-miss row each group such as
// " 1:2 " takes 5 bytes, which puts the match at 10.
const Case kSearch[] = {
    {"(index \"a/b/c\" 47)", "1"},
    {"(rindex \"a/b/c\" 47)", "3"},
    {"(strchr \"abc\" 0)", "nil"},
    {"(strrchr \"abc\" 100)", "nil"},
    // a single byte never matches the second byte of a double-byte character
    {"(index \"ソ\\\\\" 92)", "2"},
    {"(rindex \"ソソ\" 92)", "nil"},
    {"(index \"xあ\" 33440)", "1"},
    {"(rindex \"あxあ\" 33440)", "3"},
    {"(index \"あ\" 130)", "nil"},
    {"(index \"abc\" \"b\")", "nil"},
    // an alias reports its partner's usage text
    {"(index 5 47)", "nil", "(strchr <string> <char>)\n"},
    {"(strchr \"a\" nil)", "nil", "(strchr <string> <char>)\n"},
    {"(rindex \"abc\" nil)", "nil", "(strrchr <string> <char>)\n"},
    {"(strstr \"abcabc\" \"ca\")", "2"},
    {"(strstr \"abc\" \"\")", "0"},
    {"(strstr \"abc\" \"x\")", "nil"},
    // near misses at every start byte before the match, and a longer needle
    {"(strstr \" 1:2  1:3  1:4 \" \" 1:4 \")", "10"},
    {"(strstr \" 1:2 \" \" 1:2  \")", "nil"},
    {"(strstr \"\" \"\")", "0"},
    {"(stristr \"README.TXT\" \"me.t\")", "4"},
    {"(stristr \"abc\" \"ABCD\")", "nil"},
    {"(strstr 'a \"a\")", "nil", "(strstr <string> <string>)\n"},
    {"(stristr \"a\" 1)", "nil", "(stristr <string> <string>)\n"},
};
INSTANTIATE_TEST_SUITE_P(Search, StringTest, ::testing::ValuesIn(kSearch));

// The comparison operators share this text, so an error in string< or string= also shows the name
// strcmp.
constexpr const char* kStrcmpUsage = "(strcmp <string1> <string2>)\n";

// The predicates give 1 or nil, whereas strcmp gives the difference of the first unequal bytes:
// "ab" against "abc" compares the end, 0, with c, 99, and yields -99. string-tail= ignores letter
// case and returns the place of the first ending that fits, counted from 1. An integer among the
// later endings is passed over but keeps its place, so ".C" after ".h" and 5 is number 3.
const Case kCompare[] = {
    {"(list (string= \"ab\" \"ab\") (string== \"ab\" \"ac\"))", "(1 nil)"},
    {"(list (string< \"a\" \"b\") (string< \"b\" \"a\") (string< \"a\" \"a\"))", "(1 nil nil)"},
    {"(list (string<= \"b\" \"b\") (string<= \"c\" \"b\"))", "(1 nil)"},
    {"(list (string> \"b\" \"a\") (string>= \"a\" \"b\") (string>= \"a\" \"a\"))", "(1 nil 1)"},
    {"(list (string!= \"a\" \"b\") (string/= \"a\" \"a\"))", "(1 nil)"},
    {"(list (strcmp \"a\" \"b\") (strcmp \"b\" \"a\") (strcmp \"abc\" \"abc\") (strcmp \"ab\" \"abc\"))",
     "(-1 1 0 -99)"},
    {"(plusp (strcmp \"あ\" \"a\"))", "1"},  // bytes compare unsigned
    {"(string< 1 \"b\")", "nil", kStrcmpUsage},
    {"(string= \"a\" nil)", "nil", kStrcmpUsage},
    {"(string>= 'a \"a\")", "nil", kStrcmpUsage},
    {"(strcmp \"a\" 'a)", "nil", kStrcmpUsage},
    {"(string-tail= \"FOO.LZH\" \".zip\" \".lzh\")", "2"},
    {"(string-tail= \"FOO.LZH\" \".zip\")", "nil"},
    {"(string-tail= \"abc\" \"\")", "1"},
    {"(string-tail= \"a\" \"ba\")", "nil"},
    {"(string-tail= \"a.c\" \".h\" 5 \".C\")", "3"},
    {"(string-tail= \"abc\")", "nil", "(string-tail= <str> <ext> <ext2> ...)\n"},
    {"(string-tail= 5 \".c\")", "nil", "(string-tail= <str> <ext> <ext2> ...)\n"},
    {"(string-tail= \"a.c\" 'c)", "nil", "(string-tail= <str> <ext> <ext2> ...)\n"},
};
INSTANTIATE_TEST_SUITE_P(Compare, StringTest, ::testing::ValuesIn(kCompare));

constexpr const char* kUnbalanced = "string-split: unballanced double quotation.\n";

// The arguments are joined before splitting: "a" and "b c" become "ab c", two words. A doubled
// quotation mark stands for one literal mark, and the printed list does not escape it, so a""b
// shows as "a"b". A quotation left open is reported, yet its word is kept, even an empty one.
const Case kSplit[] = {
    {R"((string-split "  cp  \"a b\"   c "))", R"(("cp" "a b" "c"))"},
    {R"((string-split "a\"\"b"))", R"(("a"b"))"},
    {R"((string-split "\"x\"\"y z\""))", R"(("x"y z"))"},
    {R"((string-split "\"a b"))", R"(("a b"))", kUnbalanced},
    {R"((string-split "x \""))", R"(("x" ""))", kUnbalanced},
    {R"((string-split "   "))", "nil"},
    {"(string-split)", "nil"},
    {R"((string-split "a" "b c"))", R"(("ab" "c"))"},
    {"(string-split 'cp \" x\" 12)", R"(("cp" "x12"))"},
    {"(string-split \"a\tb\")", "(\"a\tb\")"},  // only the space separates
};
INSTANTIATE_TEST_SUITE_P(Split, StringTest, ::testing::ValuesIn(kSplit));

// The formatter and the splitter alone, with the lead-byte table filled as
// at start.
class PureFunctions : public ::testing::Test {
protected:
    void SetUp() override { util::nls_init(); }
};

// The integer conversions agree with the C library's printf for a spread of
// flags, widths, precisions and values.
TEST_F(PureFunctions, FormatIntegersAsPrintfDoes) {
    const char* conversions[] = {"d", "i", "u", "o", "x", "X", "hd", "hu", "hhd", "hhx", "ld", "li", "lu", "lx"};
    // Each shape is joined with each conversion, so "%-+ #012.4" and "hhd" make %-+ #012.4hhd.
    // Some flags cancel others there: - beats 0, and + beats the space. With "%.0" the value 0
    // prints no digits at all.
    const char* shapes[] = {"%", "%-", "%+", "% ", "%#", "%0", "%08", "%-8", "%+08", "%#8.3", "%.0", "%.5", "%-+ #012.4"};
    // The values lie around the limits of the narrow types: -129 does not fit a signed char and
    // 70000 does not fit a short. The smallest int is written as a difference because 2147483648
    // itself does not fit an int.
    const int values[] = {0, 1, -1, 7, 255, 256, -129, 65535, 70000, 2147483647, -2147483647 - 1};
    lisp::Cell cell{};
    cell.type = lisp::CellType::Integer;
    // args points at the cell, so setting cell.value in the loop changes the argument without
    // rebuilding the array.
    const lisp::Cell* args[] = {&cell};
    for (const char* shape : shapes) {
        for (const char* conversion : conversions) {
            std::string format = std::string("<") + shape + conversion + ">";
            for (int value : values) {
                cell.value = value;
                // The longest text here is 12 characters plus the two brackets, so the buffer does
                // not cut the expected side. For lu the value goes through unsigned first: -1 has
                // to be expected as 4294967295, also where long has 64 bits.
                char expected[128];
                // l is the 32-bit word itself: the C library gets it widened.
                if (conversion[0] != 'l') std::snprintf(expected, sizeof expected, format.c_str(), value);
                else if (conversion[1] == 'd' || conversion[1] == 'i') std::snprintf(expected, sizeof expected, format.c_str(), long{value});
                else std::snprintf(expected, sizeof expected, format.c_str(), static_cast<unsigned long>(static_cast<unsigned>(value)));
                builtins::FormatResult result = builtins::format_text(format, args);
                // EXPECT lets the loops go on, so one run lists every combination that differs.
                EXPECT_EQ(result.error, builtins::FormatError::None) << format;
                EXPECT_EQ(result.text, expected) << format << " with " << value;
            }
        }
    }
}

TEST_F(PureFunctions, FormatNeverReadsPastTheArguments) {
    builtins::FormatResult result = builtins::format_text("%d%d", {});
    EXPECT_EQ(result.error, builtins::FormatError::MissingArgument);
    // The first %d already lacks its value, so the number is 1 and not 2.
    EXPECT_EQ(result.argument, 1);
    EXPECT_EQ(result.text, "");
}

TEST_F(PureFunctions, SplitReportsAnOpenQuotationAndKeepsTheWord) {
    builtins::SplitWords split = builtins::split_words("a \"b c");
    EXPECT_TRUE(split.unbalanced);
    EXPECT_EQ(split.words, (std::vector<std::string>{"a", "b c"}));
    // Four marks are two doubled pairs: the quotation is closed and the word consists of two
    // literal marks.
    EXPECT_FALSE(builtins::split_words("\"\"\"\"").unbalanced);
    EXPECT_EQ(builtins::split_words("\"\"\"\"").words, (std::vector<std::string>{"\"\""}));
}

}  // namespace
