/*
 * Runs small Lisp programs through setq, defvar, let, let* and prog, and checks which variable
 * each form creates, hides or gives back. A table row goes through one parameterized test, which
 * compares the printed value and then the messages that the run left behind. The two tests after
 * the table use the fixture directly, because they need a generated program or look at the
 * interpreter's state once the bindings are gone.
 */
#include <gtest/gtest.h>

#include "tests/support/lisp_fixture.h"

namespace {

using testsupport::LispTest;

// A program may hold several forms: value is that of the last one, while messages joins what all
// of them reported, in order.
struct BindCase {
    const char* program;
    const char* value;
    const char* messages;
    friend std::ostream& operator<<(std::ostream& out, const BindCase& c) { return out << c.program; }
};

class BindingFormsTest : public LispTest, public ::testing::WithParamInterface<BindCase> {};

TEST_P(BindingFormsTest, Binds) {
    EXPECT_EQ(run(GetParam().program), GetParam().value);
    EXPECT_EQ(messages(), GetParam().messages);
}

// Some rows show partial work. (setq a 1 2 3 c 4) stops at the 2, which is no symbol, and answers
// 1 from the good pair before it. (let* ((x (list x))) x) gives (nil), as the new x already
// exists, still nil, while its own value is evaluated.
INSTANTIATE_TEST_SUITE_P(
    Forms, BindingFormsTest,
    ::testing::Values(
        BindCase{"(setq a 1 b)", "nil", "setq: argument too short\n"},
        BindCase{"(setq a 1 b) a", "nil", "setq: argument too short\nlisp:: Undefined variable: a\n"},
        BindCase{"(setq 1 2)", "nil", "setq: not symbol\n"},
        BindCase{"(setq a 1 2 3 c 4)", "1", "setq: not symbol\n"},
        BindCase{"(setq)", "nil", ""},
        BindCase{"(setq x (setq w 1)) (list x w)", "(1 1)", ""},
        BindCase{"(setq t 5)", "5", "定数シンボル t への代入\n"},
        BindCase{"(setq t 5) t", "1", "定数シンボル t への代入\n"},
        BindCase{"(setq K_F1 1) K_F1", "315", "定数シンボル K_F1 への代入\n"},
        BindCase{"(let ((t 5)) t)", "5", ""},
        BindCase{"(defvar v 1) (defvar v 2)", "nil", ""},
        BindCase{"(defvar v 1) (defvar v 2) v", "1", ""},
        BindCase{"(defvar v (list 1) \"doc\")", "(1)", ""},
        BindCase{"(defvar u) u", "nil", ""},
        BindCase{"(defvar)", "nil", "(defvar symbol value [document])\n"},
        BindCase{"(defvar a 1 2 3)", "nil", "(defvar symbol value [document])\n"},
        BindCase{"(defvar \"a\")", "nil", "defvar: not symbol\n"},
        BindCase{"(let ((x 1)) (let ((x 2) (y x)) y))", "1", ""},
        BindCase{"(let ((x 1)) (let* ((x 2) (y x)) y))", "2", ""},
        BindCase{"(let ((x 1)) (let* ((x (list x))) x))", "(nil)", ""},
        BindCase{"(let ((x 1)) x) x", "nil", "lisp:: Undefined variable: x\n"},
        BindCase{"(setq x 'global) (let ((x 1)) x) x", "global", ""},
        BindCase{"(let (a (b 2) (c)) (list a b c))", "(nil 2 nil)", ""},
        BindCase{"(let (1 (a 1)) a)", "1", "let: 変数リストの記述がへん\n"},
        BindCase{"(let* (\"s\" (a 1)) a)", "1", "let*: 変数リストの記述がへん\n"},
        BindCase{"(let)", "nil", ""},
        BindCase{"(let*)", "nil", ""},
        BindCase{"(prog)", "nil", ""},
        BindCase{"(prog (a b) (setq a 1) (list a b))", "(1 nil)", ""},
        BindCase{"(prog (a 5) a)", "nil", "prog: 変数リストの記述がへん\nprog: 変数リストの記述がへん\n"},
        BindCase{"(prog (a) (setq a 1)) a", "nil", "lisp:: Undefined variable: a\n"},
        // a caller's local is invisible: setq makes (and keeps) a global
        BindCase{"(defun g () (setq x 5)) (let ((x 1)) (g) (list x))", "(1)", ""},
        BindCase{"(defun g () (setq x 5)) (let ((x 1)) (g)) x", "5", ""},
        BindCase{"(defun g () (defvar x 5)) (let ((x 1)) (g)) x", "5", ""}));

TEST_F(LispTest, AssignmentReachesItsBindingWhileTheValueFormAddsVariables) {
    // Evaluating the value makes many new variables (so storage moves) and
    // then stores into the binding found before.
    eval("(defun many (n) (while (< 0 n) (setq n (1- n))) 'done)");
    // The value form assigns v0 to v199 before it answers 'stored, so a pointer to target's
    // binding taken earlier would be stale if the storage moved.
    std::string program = "(let ((target 0)) (setq target (progn";
    for (int i = 0; i < 200; ++i) program += " (setq v" + std::to_string(i) + " " + std::to_string(i) + ")";
    program += " 'stored)) target)";
    EXPECT_EQ(run(program), "stored");
    EXPECT_EQ(run("v199"), "199");
}

TEST_F(LispTest, RemovingTheLastLocalMakesTheGlobalVisibleAgain) {
    // Three bindings of v are stacked: the global g, then 1, then 2. Both locals must go for the
    // second run to see g.
    EXPECT_EQ(run("(setq v 'g) (let ((v 1)) (let* ((v 2)) v))"), "2");
    EXPECT_EQ(run("v"), "g");
    EXPECT_EQ(interpreter->depth, 0);
}

}  // namespace
