/*
 * Checks the reader from text to cells: tokens, escapes, dotted pairs, syntax errors and the
 * nesting limit. Valid texts are mostly wrapped in a quote form, so that run() evaluates them to
 * the very structure that was read and prints it back. Reports are collected by the fixture, and
 * messages() returns and empties them, so each check sees what came since the last one. Broken
 * texts are also checked through interpreter->parse_error, and lisp-parser is tried as a second
 * way into the reader.
 */
#include <gtest/gtest.h>

#include "tests/support/lisp_fixture.h"

namespace {

using testsupport::LispTest;

// Each text is read as one quoted expression; printed back in Lisp notation.
struct ReadCase {
    const char* text;
    const char* printed;
    friend std::ostream& operator<<(std::ostream& out, const ReadCase& c) { return out << c.text; }
};

class ReaderTest : public LispTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReaderTest, ReadsTokens) {
    // The text sits inside a list, so a token that ran too far would swallow the closing
    // parenthesis; the empty messages() below also rules out leftover text.
    std::string quoted = std::string("(quote ") + GetParam().text + ")";
    EXPECT_EQ(run(quoted), GetParam().printed) << GetParam().text;
    EXPECT_EQ(messages(), "") << GetParam().text;
}

// Integers wrap at 32 bits: 4294967297 is 2^32 + 1 and reads as 1. A leading + or a trailing
// letter makes a symbol, as in +5 and 12ab, and NIL is a symbol apart from nil. Strings are
// printed without escaping again, so a quote inside one comes back bare. ソ is 0x83 0x5C in CP932;
// its second byte must not be taken for a backslash.
INSTANTIATE_TEST_SUITE_P(
    Tokens, ReaderTest,
    ::testing::Values(ReadCase{"-12", "-12"}, ReadCase{"-", "-"}, ReadCase{"--", "--"}, ReadCase{"-a", "-a"},
                      ReadCase{"12ab", "12ab"}, ReadCase{"0x10", "16"}, ReadCase{"-0x10", "-16"},
                      ReadCase{"#x_ff", "255"}, ReadCase{"#b1_01", "5"}, ReadCase{"#\\a", "97"},
                      ReadCase{"1+", "1+"}, ReadCase{"+5", "+5"}, ReadCase{"4294967297", "1"},
                      ReadCase{"0x", "0"}, ReadCase{"(a b . c)", "(a b . c)"}, ReadCase{"()", "nil"},
                      ReadCase{"nil", "nil"}, ReadCase{"NIL", "NIL"}, ReadCase{"'x", "(quote x)"},
                      ReadCase{"'()", "(quote nil)"}, ReadCase{"abc;def", "abc;def"}, ReadCase{"it's", "it's"},
                      ReadCase{"a\\ b", "a\\ b"}, ReadCase{"\"\"", "\"\""},
                      ReadCase{"\"a\\nb\"", "\"a\nb\""}, ReadCase{"\"\\x41\\x4a\"", "\"AJ\""},
                      ReadCase{"\"\\C-a\\C-[\"", "\"\x01\x1b\""}, ReadCase{"\"\\Cx\"", "\"Cx\""},
                      ReadCase{"\"q\\\"q\"", "\"q\"q\""}, ReadCase{"\"a\\\\b\"", "\"a\\b\""},
                      ReadCase{"\"a\\0b\"", "\"a\""}, ReadCase{"\"\\xG0\"", "\"\""},
                      ReadCase{"(1 ;comment\n 2)", "(1 2)"}, ReadCase{"\"日本\"", "\"日本\""},
                      ReadCase{"ソ", "ソ"}, ReadCase{"\"ソ\"", "\"ソ\""}));

TEST_F(LispTest, CharacterLiteralOfDoubleByteCharacter) {
    // The two bytes form one number, lead byte first: 0x81 * 256 + 0x40 = 33024 + 64 = 33088.
    EXPECT_EQ(run("#\\　"), "33088");  // full-width space, 0x81 0x40
}

TEST_F(LispTest, HexEscapeCutByClosingQuote) {
    EXPECT_EQ(run("(length \"\\x4\")"), "1");
    // The single digit counts as the high one: 4 * 16 = 64, which is "@".
    EXPECT_EQ(run("(_print \"\\x4\")"), "\"@\"");
    messages();
}

TEST_F(LispTest, EscapesNeverReadPastTheStringToken) {
    // "\\x" takes 't' and the lead byte of the double-byte character; its
    // second byte 0x5C then looks like a backslash before the closing quote.
    // The string still ends where the token does.
    EXPECT_EQ(run("(list (length \"\\xt\xE3\x82\xBD\") 'after)"), "(2 after)");
    EXPECT_EQ(messages(), "");
}

TEST_F(LispTest, BinaryDigitsStopAtTheFirstOtherByte) {
    // 0b10 gives 2, and the digit that is not binary starts a new token, which is the second 2.
    EXPECT_EQ(run("(list 0b102)"), "(2 2)");
    EXPECT_EQ(run("'(0x1Fzz)"), "(31 zz)") << "the symbol zz is read as its own token";
    messages();
}

struct SyntaxErrorCase {
    const char* text;
    const char* message;
    friend std::ostream& operator<<(std::ostream& out, const SyntaxErrorCase& c) { return out << c.text; }
};

class SyntaxErrorTest : public LispTest, public ::testing::WithParamInterface<SyntaxErrorCase> {};

TEST_P(SyntaxErrorTest, ReportsAndSetsParseError) {
    // The text goes in bare, without a quote form around it, so that the error arises at the top
    // level and no outer list changes the message.
    eval(GetParam().text);
    EXPECT_TRUE(interpreter->parse_error) << GetParam().text;
    EXPECT_EQ(messages(), GetParam().message) << GetParam().text;
}

// A token in the wrong place gets a message of its own. Text that ends too early, as in an open
// string, an open list or a lone quote, is reported by the token analyzer, as is an unknown
// character after #.
INSTANTIATE_TEST_SUITE_P(
    Errors, SyntaxErrorTest,
    ::testing::Values(SyntaxErrorCase{")", "lisp: Right parensis exists instead of atom or list.\n"},
                      SyntaxErrorCase{". a", "lisp: Dot exists instead of atom or list.\n"},
                      SyntaxErrorCase{"\"abc", "lisp: Error in token-analyzer.\n"},
                      SyntaxErrorCase{"#z", "lisp: Error in token-analyzer.\n"},
                      SyntaxErrorCase{"#\\", "lisp: Error in token-analyzer.\n"},
                      SyntaxErrorCase{"abc\\", "lisp: Error in token-analyzer.\n"},
                      SyntaxErrorCase{"(a b", "lisp: Error in token-analyzer.\n"},
                      SyntaxErrorCase{"'", "lisp: Error in token-analyzer.\n"}));

TEST_F(LispTest, DottedPairWithTwoTailsConsumesOneTokenMore) {
    // (a . b c) reads as (a . b) with a report and has consumed c, so the
    // first ")" closes the quote form and the last one is left over.
    EXPECT_EQ(run("(quote (a . b c))"), "(a . b)");
    EXPECT_EQ(messages(),
              "Right parensis doesn't exist after dotted pair.\n"
              "lisp: Right parensis exists instead of atom or list.\n");
    // Here no quote form takes up the remaining ")", so lisp-parser finds it after the expression
    // and reports it in its own words, still returning the pair.
    EXPECT_EQ(run("(lisp-parser \"(a . b c)\")"), "(a . b)");
    EXPECT_EQ(messages(),
              "Right parensis doesn't exist after dotted pair.\n"
              "lisp-parser: Invalid character exists after S-expression.\n");
}

TEST_F(LispTest, LispParserReadsWithoutEvaluating) {
    // The list comes back as data; it takes the explicit eval in the next check to run such a
    // result.
    EXPECT_EQ(run("(lisp-parser \"(+ 1 2)\")"), "(+ 1 2)");
    EXPECT_EQ(run("(eval (lisp-parser \"(list 1 2)\"))"), "(1 2)");
    EXPECT_EQ(run("(lisp-parser 5)"), "nil");
    EXPECT_EQ(messages(), "(lisp-parser \"S-expression\")\n");
    // Text after the first expression is reported, but the expression already read is still
    // returned.
    EXPECT_EQ(run("(lisp-parser \"a b\")"), "a");
    EXPECT_EQ(messages(), "lisp-parser: Invalid character exists after S-expression.\n");
}

TEST_F(LispTest, NestingBeyondTheLimitIsRefusedNotFatal) {
    // None of the parentheses is closed, so the message also shows that the limit stops the reader
    // before it reaches the end of the text, which would give the token analyzer's error.
    std::string deep(100000, '(');
    eval(deep);
    EXPECT_TRUE(interpreter->parse_error);
    EXPECT_EQ(messages(), "lisp: S-expression nested too deeply.\n");
}

}  // namespace
