// The nesting limits the documents promise (docs/linux-notes.md), written
// here as the numbers themselves: changing one is a change of the document
// and of this test together.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <string>

#include "lisp/evaluator.h"
#include "lisp/printer.h"
#include "lisp/reader.h"
#include "tests/support/lisp_fixture.h"

namespace {

using testsupport::LispTest;

constexpr int kEvaluationLevels = 4000;
constexpr int kReadLevels = 4000;
constexpr int kPrintedLevels = 1000;

const char* const kTooDeep = "lisp: Evaluation nested too deeply; the command was stopped.\n";

// (progn (progn ... (progn 1))) with `levels` forms, each evaluated inside
// the one around it. progn's frames are small: the count ends it, not the
// native stack.
lisp::Cell* nested_forms(lisp::LispInterpreter& interpreter, int levels) {
    lisp::Cell* form = lisp::make_integer(interpreter, 1);
    for (int i = 0; i < levels; ++i)
        form = lisp::make_cons(interpreter, lisp::make_symbol(interpreter, "progn", 5),
                               lisp::make_cons(interpreter, form, nullptr));
    return form;
}

// ((...(x)...)) with `levels` lists.
lisp::Cell* nested_lists(lisp::LispInterpreter& interpreter, int levels) {
    lisp::Cell* value = lisp::make_symbol(interpreter, "x", 1);
    for (int i = 0; i < levels; ++i) value = lisp::make_cons(interpreter, value, nullptr);
    return value;
}

std::string opening(int levels) { return std::string(static_cast<std::size_t>(levels), '('); }
std::string closing(int levels) { return std::string(static_cast<std::size_t>(levels), ')'); }

// Sanitizer builds take about four times the stack per level, so there the
// stack allowance, not the count, would end evaluation first. The count is
// what this test pins, so such a build gets room for it (the stack guard
// has its own test).
bool room_for_the_count(lisp::LispInterpreter& interpreter) {
#if defined(__SANITIZE_ADDRESS__)
    constexpr long kSanitizedAllowance = 6L * 1024 * 1024;
    rlimit stack{};
    if (getrlimit(RLIMIT_STACK, &stack) != 0 ||
        (stack.rlim_cur != RLIM_INFINITY && stack.rlim_cur < 8UL * 1024 * 1024))
        return false;
    interpreter.eval_stack_limit = kSanitizedAllowance;
#else
    (void)interpreter;
#endif
    return true;
}

TEST_F(LispTest, EvaluationMayNest4000LevelsAndNoMore) {
    if (!room_for_the_count(*interpreter)) GTEST_SKIP() << "a sanitizer build needs an 8 MB stack for 4000 levels";
    EXPECT_EQ(testsupport::show(lisp::eval(*interpreter, nested_forms(*interpreter, kEvaluationLevels))), "1");
    EXPECT_EQ(messages(), "");
    EXPECT_EQ(lisp::eval(*interpreter, nested_forms(*interpreter, kEvaluationLevels + 1)), nullptr);
    EXPECT_EQ(messages(), kTooDeep);
    EXPECT_EQ(interpreter->eval_depth, 0);
    EXPECT_EQ(testsupport::show(lisp::eval(*interpreter, nested_forms(*interpreter, kEvaluationLevels))), "1")
        << "and again";
}

TEST_F(LispTest, TheStackAllowanceStopsDeepEvaluationBeforeTheCount) {
    interpreter->eval_stack_limit = 64 * 1024;  // as a user's small `ulimit -s` would give
    EXPECT_EQ(lisp::eval(*interpreter, nested_forms(*interpreter, kEvaluationLevels)), nullptr);
    EXPECT_EQ(messages(), kTooDeep);
    EXPECT_EQ(interpreter->eval_depth, 0);
    EXPECT_EQ(testsupport::show(lisp::eval(*interpreter, nested_forms(*interpreter, 10))), "1")
        << "shallow forms still run";
}

TEST_F(LispTest, TextMayNest4000LevelsAndNoMore) {
    lisp::Cell* value = lisp::read_from_string(*interpreter, (opening(kReadLevels) + closing(kReadLevels)).c_str());
    EXPECT_FALSE(interpreter->parse_error);
    EXPECT_EQ(messages(), "");
    int depth = 0;
    for (lisp::Cell* x = value; x; x = x->car) ++depth;
    EXPECT_EQ(depth, kReadLevels - 1) << "the innermost () is nil";

    lisp::read_from_string(*interpreter, (opening(kReadLevels + 1) + closing(kReadLevels + 1)).c_str());
    EXPECT_TRUE(interpreter->parse_error);
    EXPECT_EQ(messages(), "lisp: S-expression nested too deeply.\n");
}

TEST_F(LispTest, PrintersShow1000LevelsAndThenDots) {
    const std::string whole = opening(kPrintedLevels) + "x" + closing(kPrintedLevels);
    const std::string cut = opening(kPrintedLevels) + "..." + closing(kPrintedLevels);
    EXPECT_EQ(lisp::format_list(nested_lists(*interpreter, kPrintedLevels)), whole);
    EXPECT_EQ(lisp::format_list(nested_lists(*interpreter, kPrintedLevels + 1)), cut);
    lisp::print_list(nested_lists(*interpreter, kPrintedLevels));
    EXPECT_EQ(messages(), whole);
    lisp::print_list(nested_lists(*interpreter, kPrintedLevels + 1));
    EXPECT_EQ(messages(), cut);
}

}  // namespace
