/*
 * Checks how Lisp values become text: the _print and _print-list functions, format_list, and the
 * tree printer that writes to standard error. Most output passes through the message channel,
 * which the fixture collects and messages() hands back and empties. The later tests cover the
 * channel itself: output without a target, the length limit and the *quiet-error* switch.
 */
#include <gtest/gtest.h>

#include "lisp/message.h"
#include "lisp/printer.h"
#include "tests/support/lisp_fixture.h"

namespace {

using testsupport::LispTest;

struct PrintCase {
    const char* program;
    const char* output;
    // Lets a failing case show its program text instead of the raw bytes of the struct.
    friend std::ostream& operator<<(std::ostream& out, const PrintCase& c) { return out << c.program; }
};

class PrinterTest : public LispTest, public ::testing::WithParamInterface<PrintCase> {};

TEST_P(PrinterTest, WritesThroughTheMessageChannel) {
    eval(GetParam().program);
    EXPECT_EQ(messages(), GetParam().output);
}

// The hexadecimal form shows the 32-bit pattern padded to ten digits, so -1 gives 00ffffffff and
// 255 gives 00000000ff.
INSTANTIATE_TEST_SUITE_P(
    Forms, PrinterTest,
    ::testing::Values(PrintCase{"(_print-list '(a \"b\" 3))", "(a \"b\" 3)\n"},
                      PrintCase{"(_print-list '(a . b))", "(a . b)\n"},
                      PrintCase{"(_print-list '(a b . c))", "(a b . c)\n"},
                      PrintCase{"(_print-list nil)", "nil\n"},
                      PrintCase{"(_print-list '((1) (nil) -5))", "((1) (nil) -5)\n"},
                      PrintCase{"(_print 255)", "値は 255 (0x00000000ff)\n"},
                      PrintCase{"(_print 42)", "値は 42 (0x000000002a)\n"},
                      PrintCase{"(_print -1)", "値は -1 (0x00ffffffff)\n"},
                      PrintCase{"(_print nil)", "print: にる\n"},
                      PrintCase{"(_print '(1))", "cons です\n"},
                      PrintCase{"(_print \"x\")", "文字列: x\n"},
                      PrintCase{"(_print 'sym)", "シンボル: sym\n"}));

TEST_F(LispTest, PrintReturnsItsArgument) {
    EXPECT_EQ(run("(list (_print \"x\") (_print-list 5))"), "(\"x\" 5)");
}

TEST_F(LispTest, ListPiecesGoToStandardErrorOneLineEach) {
    // Without a target the pieces go to standard error. "(", "a", " ", "1" and ")" each take a
    // line, and the closing newline shows as one empty line.
    lisp::set_message_target(nullptr);
    testing::internal::CaptureStderr();
    eval("(_print-list '(a 1))");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "(\na\n \n1\n)\n\n");
}

TEST_F(LispTest, TreePrinterShowsConsCellsIndented) {
    testing::internal::CaptureStderr();
    // An atom in the car stands on the line of its CONS, while the cdr follows on the next line,
    // one tab deeper, down to the final nil.
    lisp::print_tree(eval("'(setq x 1)"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "CONS\tsetq\n\tCONS\tx\n\t\tCONS\t1\n\t\t\tnil\n");
    testing::internal::CaptureStderr();
    lisp::print_tree(eval("'(a 1)"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "CONS\ta\n\tCONS\t1\n\t\tnil\n");
}

TEST_F(LispTest, DeepStructurePrintsWithoutExhaustingTheStack) {
    lisp::Cell* deep = nullptr;
    // Each round puts the previous value into the car, so the nesting grows by one level and the
    // cdr stays nil. Printing and copy_tree both have to cope with 100000 levels.
    for (int i = 0; i < 100000; ++i) deep = lisp::make_cons(*interpreter, deep, nullptr);
    std::string text = lisp::format_list(deep);
    EXPECT_NE(text.find("..."), std::string::npos);
    lisp::Cell* copy = lisp::copy_tree(*interpreter, deep);
    EXPECT_EQ(lisp::format_list(copy), text);
}

TEST_F(LispTest, LongMessagesAreCut) {
    std::string long_text(5000, 'x');
    lisp::lisp_message(1, "%s", long_text.c_str());
    EXPECT_EQ(messages().size(), static_cast<std::size_t>(lisp::kMessageTextLimit));
}

TEST_F(LispTest, QuietErrorSilencesTheChannel) {
    eval("(setq *quiet-error* t) (no-such-function)");
    EXPECT_EQ(messages(), "");
    // The same interpreter is used again, so the switch must be set back to nil before the
    // undefined function is reported.
    eval("(setq *quiet-error* nil) (no-such-function)");
    EXPECT_EQ(messages(), "lisp: Undefined function: no-such-function\n");
}

}  // namespace
