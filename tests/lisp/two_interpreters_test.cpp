// Two interpreters alive at once in one process: each has its own cells,
// symbols, texts and collections, and neither's work or end disturbs the
// other's.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "lisp/collector.h"
#include "lisp/interpreter.h"
#include "lisp/message.h"
#include "lisp/reader.h"
#include "program/builtin_registry.h"
#include "tests/support/lisp_fixture.h"

namespace {

using lisp::LispInterpreter;

std::unique_ptr<LispInterpreter> made_interpreter() {
    auto interpreter = std::make_unique<LispInterpreter>(2000, program::builtin_registry());
    EXPECT_TRUE(interpreter->ready());
    return interpreter;
}

std::string run(LispInterpreter& interpreter, const char* text) {
    return testsupport::show(lisp::eval_text(interpreter, text));
}

// (garbage n) leaves n three-element lists for the collector.
constexpr const char* kMakeGarbage =
    "(defun garbage (n) (if (< n 1) nil (progn (list n n n) (garbage (- n 1)))))";

// Interpreters a and b, both alive; the messages of both (the channel is
// the process's).
class TwoInterpreters : public ::testing::Test {
protected:
    void SetUp() override { lisp::set_message_target(&messages); }
    void TearDown() override { lisp::set_message_target(nullptr); }

    testsupport::CapturedMessages messages;
    std::unique_ptr<LispInterpreter> a = made_interpreter();
    std::unique_ptr<LispInterpreter> b = made_interpreter();
};

TEST_F(TwoInterpreters, EachEvaluatesWithItsOwnDefinitionsAndValues) {
    run(*a, "(defun f (n) (+ n 1000)) (setq x \"from a\")");
    run(*b, "(defun f (n) (* n 3000)) (setq x \"from b\")");
    EXPECT_EQ(run(*a, "(f 5)"), "1005");
    EXPECT_EQ(run(*b, "(f 5)"), "15000");
    EXPECT_EQ(run(*a, "x"), "\"from a\"");
    EXPECT_EQ(run(*b, "x"), "\"from b\"");
    run(*b, "(setq only-b 1)");
    EXPECT_EQ(run(*b, "only-b"), "1");
    EXPECT_EQ(messages.take(), "");
    EXPECT_EQ(run(*a, "only-b"), "nil");
    EXPECT_EQ(messages.take(), "lisp:: Undefined variable: only-b\n") << "a global of b is none of a's";
}

TEST_F(TwoInterpreters, SymbolsAreInternedInTheTableOfTheInterpreterThatReadThem) {
    lisp::Cell* symbol = lisp::read_from_string(*a, "read-by-a");
    ASSERT_TRUE(lisp::is_symbol(symbol));
    EXPECT_EQ(&lisp::symbol_of(symbol), a->symbols().find("read-by-a"));
    EXPECT_EQ(b->symbols().find("read-by-a"), nullptr);
    lisp::Cell* same_name = lisp::read_from_string(*b, "read-by-a");
    EXPECT_NE(&lisp::symbol_of(same_name), &lisp::symbol_of(symbol)) << "one record per name and interpreter";
}

TEST_F(TwoInterpreters, ACollectionFreesOnlyItsOwnPoolAndTexts) {
    run(*a, kMakeGarbage);
    run(*b, kMakeGarbage);
    run(*b, "(setq kept (list 400 \"b\" 'beta))");
    run(*a, "(garbage 500)");
    run(*b, "(garbage 500)");
    long b_cells = b->pool().used();
    long b_texts = b->texts().limalloc_stats().count;
    long a_cells = a->pool().used();

    lisp::collect_garbage(*a);
    EXPECT_LT(a->pool().used(), a_cells - 1500) << "a's 500 lists are gone";
    EXPECT_EQ(b->pool().used(), b_cells) << "b's garbage waits for b's own collection";
    EXPECT_EQ(b->texts().limalloc_stats().count, b_texts);
    EXPECT_EQ(run(*b, "kept"), "(400 \"b\" beta)");
    EXPECT_EQ(messages.take(), "Garbage collecting ...done.\n") << "one collection said so";

    lisp::collect_garbage(*b);
    EXPECT_LT(b->pool().used(), b_cells - 1500);
    EXPECT_EQ(run(*b, "kept"), "(400 \"b\" beta)");
}

TEST_F(TwoInterpreters, OneEndingLeavesTheOtherWhole) {
    run(*b, "(defun f (n) (* n 3000)) (setq kept (list 400 \"text of b\" 'beta))");
    run(*a, "(setq x (list 1 \"text of a\"))");
    a.reset();
    EXPECT_EQ(run(*b, "kept"), "(400 \"text of b\" beta)");
    EXPECT_EQ(run(*b, "(f 7)"), "21000");
    run(*b, kMakeGarbage);
    run(*b, "(garbage 1000)");
    lisp::collect_garbage(*b);
    EXPECT_EQ(run(*b, "(list (f 2) kept (concat \"still \" \"here\"))"),
              "(6000 (400 \"text of b\" beta) \"still here\")");
}

// The channel obeys the *quiet-error* of the interpreter it was given;
// when that one ends first, the channel lets go of it and shows b's
// messages, instead of asking an interpreter that is gone.
TEST_F(TwoInterpreters, TheMessageChannelLetsGoOfAnInterpreterThatEnds) {
    run(*a, "(setq *quiet-error* t)");
    lisp::set_message_interpreter(a.get());
    run(*b, "(car 1 2 3)");
    EXPECT_EQ(messages.take(), "") << "a's *quiet-error* holds messages back";
    a.reset();
    run(*b, "(car 1 2 3)");
    EXPECT_NE(messages.take(), "") << "with a gone, nothing holds them back";
    lisp::set_message_interpreter(nullptr);
}

}  // namespace
