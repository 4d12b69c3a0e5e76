// time, _print-time and gc.
#include <regex>
#include <string>

#include "lisp/interpreter.h"
#include "tests/support/lisp_fixture.h"

namespace filetests {
namespace {

struct Case {
    const char* expression;
    const char* result;
    const char* message;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.expression; }

class TimingTable : public testsupport::LispTest, public ::testing::WithParamInterface<Case> {};

TEST_P(TimingTable, ValueAndMessage) {
    const Case& c = GetParam();
    EXPECT_EQ(run(c.expression), c.result);
    EXPECT_EQ(messages(), c.message);
}

// In the last row v becomes (1 . 1) after one evaluation; a second one would make it ((1 . 1) 1 .
// 1).
const Case kTimingCases[] = {
    {"(gc)", "nil", ""},
    {"(gc 1)", "nil", "lisp: Unmatch number of parameters (gc ...)\n"},
    {"(time)", "nil", "lisp: Unmatch number of parameters (time ...)\n"},
    {"(_print-time 1 2)", "nil", "lisp: Unmatch number of parameters (_print-time ...)\n"},
    // The form is evaluated (once); time drops its value.
    {"(progn (setq v 1) (time (setq v (cons v v))) v)", "(1 . 1)", ""},
};

INSTANTIATE_TEST_SUITE_P(Timing, TimingTable, ::testing::ValuesIn(kTimingCases));

using TimingBuiltins = testsupport::LispTest;

TEST_F(TimingBuiltins, TimeMeasuresMilliseconds) {
    lisp::Cell* quick = eval("(time (progn))");
    ASSERT_TRUE(lisp::is_integer(quick));
    EXPECT_GE(quick->value, 0);
    EXPECT_LT(quick->value, 1000);
    lisp::Cell* slow = eval("(time (system \"sleep 0.3\"))");
    ASSERT_TRUE(lisp::is_integer(slow));
    // The sleep lasts 300 ms. The lower bound allows a little for rounding and rules out seconds,
    // while the wide upper bound tolerates a busy machine but not microseconds, which would give
    // about 300000.
    EXPECT_GE(slow->value, 290);
    EXPECT_LT(slow->value, 10000);
}

TEST_F(TimingBuiltins, PrintTimeWritesTheErrorStreamAndYieldsTheValue) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run("(_print-time (list 5 \"x\"))"), "(5 \"x\")");
    // Ends the capture, so it has to come before any check that may print.
    std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(std::regex_match(printed, std::regex("所要時間: [0-9]+\n"))) << printed;
    EXPECT_EQ(messages(), "");  // not through the message channel
}

// Here the text comes from the interpreter itself and not from a child, so redirect must also
// catch what its own process writes to the error stream.
TEST_F(TimingBuiltins, PrintTimeUnderRedirectShowsInTheMessageWindow) {
    EXPECT_EQ(run("(redirect (_print-time 7))"), "7");
    std::string shown = messages();
    EXPECT_TRUE(std::regex_match(shown, std::regex("所要時間: [0-9]+\n"))) << shown;
}

TEST_F(TimingBuiltins, GcOnlyRequestsACollection) {
    // Cleared first, so that the flag found afterwards stems from (gc). That it is still set once
    // the list is built shows that no collection ran in between.
    interpreter->pool().collect_pending = false;
    EXPECT_EQ(run("(list (gc) 1)"), "(nil 1)");
    EXPECT_TRUE(interpreter->pool().collect_pending);
}

}  // namespace
}  // namespace filetests
