// The interpreter built alone, from lisp/ and the helpers of util/ it uses:
// this program links nothing of the built-in library, the panels, the
// screen or the running program. The registry is the interpreter's own
// families and the rows written here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lisp/evaluator.h"
#include "lisp/interpreter.h"
#include "lisp/message.h"
#include "lisp/printer.h"

namespace {

using lisp::BuiltinEntry;
using lisp::Cell;
using lisp::FunctionKind;
using lisp::LispInterpreter;

class Captured : public lisp::MessageTarget {
public:
    bool write_message_window(const char* text) override {
        text_ += text;
        return true;
    }
    bool write_background_last_row(const char* text) override { return write_message_window(text); }
    std::string take() { return std::exchange(text_, {}); }

private:
    std::string text_;
};

// (twice n): n * 2 for an integer; anything else fails the row's check.
Cell* bi_twice(LispInterpreter& interpreter, Cell* args, int) {
    Cell* n = lisp::car(args);
    if (!lisp::argcheck(interpreter, lisp::is_integer(n))) return nullptr;
    return lisp::make_integer(interpreter, n->value * 2);
}

// (call-hook text): the hook's answer for text, from native code.
Cell* bi_call_hook(LispInterpreter& interpreter, Cell* args, int) {
    Cell* text = lisp::car(args);
    if (!lisp::is_string(text)) return lisp::usage_error(interpreter, "call-hook: a text, please\n");
    return lisp::call_with_string(interpreter, "hook", text->text);
}

// (nest text): calls the hook with "inner" when text is "outer".
Cell* bi_nest(LispInterpreter& interpreter, Cell* args, int) {
    Cell* text = lisp::car(args);
    if (lisp::is_string(text) && std::string(text->text) == "outer")
        lisp::call_with_string(interpreter, "hook", "inner");
    return nullptr;
}

const BuiltinEntry kTestRows[] = {
    {"call-hook", FunctionKind::Builtin, 1, bi_call_hook},
    {"nest", FunctionKind::Builtin, 1, bi_nest},
    {"twice", FunctionKind::Builtin, 1, bi_twice, lisp::kRepeatable | lisp::kBorrowsArguments, "(twice <integer>)\n"},
};

std::vector<BuiltinEntry> registry() {
    std::vector<BuiltinEntry> rows(std::begin(kTestRows), std::end(kTestRows));
    for (auto family : lisp::core_builtins()) rows.insert(rows.end(), family.begin(), family.end());
    return rows;
}

class InterpreterAlone : public ::testing::Test {
protected:
    void SetUp() override { lisp::set_message_target(&captured); }
    void TearDown() override { lisp::set_message_target(nullptr); }
    std::string run(const char* text) { return lisp::format_list(lisp::eval_text(interpreter, text)); }

    std::vector<BuiltinEntry> rows = registry();
    LispInterpreter interpreter{1000, rows};
    Captured captured;
};

TEST_F(InterpreterAlone, EvaluatesWithItsOwnFamiliesAndTheRowsItWasGiven) {
    ASSERT_TRUE(interpreter.ready());
    EXPECT_EQ(run("(defun f (n) (let* ((a (twice n)) (b (twice a))) b)) (f 3)"), "12");
    EXPECT_EQ(run("(let ((x 1)) (let ((x 2) (y x)) y))"), "1");
    EXPECT_EQ(run("(let ((x 1)) (let* ((x 2) (y x)) y))"), "2");
    EXPECT_EQ(run("(mapcar (lisp-parser \"twice\") (lisp-parser \"(1 2 3)\"))"), "(2 4 6)");
    EXPECT_EQ(captured.take(), "");
    // Nothing of the built-in library is there.
    EXPECT_EQ(run("(car '(1))"), "nil");
    EXPECT_EQ(captured.take(), "lisp: Undefined function: car\n");
}

TEST_F(InterpreterAlone, AFailedArgumentCheckReportsTheRowsUsageText) {
    EXPECT_EQ(run("(twice \"x\")"), "nil");
    EXPECT_EQ(captured.take(), "(twice <integer>)\n");
    EXPECT_EQ(run("(call-hook 5)"), "nil");
    EXPECT_EQ(captured.take(), "call-hook: a text, please\n");
    // A special form's check reports its own text after evaluating inside.
    EXPECT_EQ(run("(lisp-parser (twice 1))"), "nil");
    EXPECT_EQ(captured.take(), "(lisp-parser \"S-expression\")\n");
    EXPECT_EQ(run("(load 7)"), "nil");
    EXPECT_EQ(captured.take(), "(load <filename>)\n");
}

// A hook whose evaluation calls the hook again from native code: each
// call has its own argument frame, so the outer call's parameter is still
// its own text, and a value kept from it is a copy that outlives the call.
TEST_F(InterpreterAlone, EveryNativeCallHasItsOwnArguments) {
    run("(setq kept nil) (defun hook (name) (nest name) (setq kept name) name)");
    Cell* answer = lisp::call_with_string(interpreter, "hook", "outer");
    EXPECT_EQ(lisp::format_list(answer), "\"outer\"");
    EXPECT_EQ(run("kept"), "\"outer\"");
    EXPECT_EQ(run("(setq last-name nil) (defun hook (name) (setq last-name name)) (call-hook \"gone\") last-name"),
              "\"gone\"");
    EXPECT_EQ(captured.take(), "");
}

}  // namespace
