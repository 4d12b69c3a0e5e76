// Stopping an evaluation: an interrupt source that says yes ends endless
// loops and runaway computations, the bindings they made are undone, and
// the interpreter goes on; runaway recursion through every kind of form is
// stopped by the nesting limits, never by the native stack running out
// (this table also runs in the sanitizer build, whose frames are larger).
#include <gtest/gtest.h>

#include <string>

#include "lisp/interrupt.h"
#include "tests/support/lisp_fixture.h"

namespace {

using testsupport::LispTest;

// Says yes at the given check, counting from 1; 0 never.
class CountingSource : public lisp::InterruptSource {
public:
    explicit CountingSource(int stop_at) : stop_at_(stop_at) {}
    bool interrupt_requested() override { return ++checks == stop_at_; }
    int checks = 0;

private:
    int stop_at_;
};

class Interrupt : public LispTest {
protected:
    void TearDown() override {
        interpreter->interrupt_source = nullptr;
        LispTest::TearDown();
    }
};

TEST_F(Interrupt, EndlessCommandsEndWithTheirBindingsUndone) {
    struct Case {
        const char* program;
        const char* why;
    };
    const Case cases[] = {
        {"(while t nil)", "a while whose condition never becomes nil"},
        {"(let ((x 1)) (while 1 (setq x (+ x 1))))", "a loop inside let"},
        {"(defun spin (n) (let* ((m n)) (while (< 0 1) (setq m (cons m nil))))) (spin 1)",
         "a loop inside a user function and let*"},
        {"(prog (y) (while t (setq y (list y))))", "a loop inside prog"},
        {"(defun ping (n) (pong n)) (defun pong (n) (if (< n 100) (ping (+ n 1)) n)) (while t (ping 0) nil)",
         "mutual recursion within the limit, again and again"},
    };
    for (const Case& c : cases) {
        CountingSource source(3);
        interpreter->interrupt_source = &source;
        EXPECT_EQ(run(c.program), "nil") << c.why;
        EXPECT_EQ(messages(), lisp::kInterruptedMessage) << c.why;
        EXPECT_EQ(source.checks, 3) << c.why << ": nothing is asked while unwinding";
        EXPECT_EQ(interpreter->depth, 0) << c.why;
        EXPECT_EQ(interpreter->variables().frame_level(), 0) << c.why;
        EXPECT_FALSE(interpreter->unwinding) << c.why;
        // Nothing stays bound, and the next evaluation runs normally.
        for (const char* name : {"x", "m", "y", "n"}) EXPECT_EQ(run(name), "nil") << c.why << " " << name;
        messages();
        EXPECT_EQ(run("(list 1 (+ 1 1))"), "(1 2)") << c.why;
        EXPECT_EQ(messages(), "");
    }
}

TEST_F(Interrupt, ASourceThatSaysNoChangesNothing) {
    CountingSource never(0);
    interpreter->interrupt_source = &never;
    EXPECT_EQ(run("(setq i 0) (while (< i 20000) (setq i (+ i 1))) i"), "20000");
    EXPECT_EQ(messages(), "");
    // Checked every kStepsBetweenInterruptChecks evaluations: often enough
    // to answer a key quickly, rarely enough to cost nothing.
    EXPECT_GT(never.checks, 20000 * 5 / lisp::kStepsBetweenInterruptChecks);
    EXPECT_LT(never.checks, 20000 * 20 / lisp::kStepsBetweenInterruptChecks);
}

// One step is every element other than nil that is evaluated: a form, and
// each argument a call evaluates (a special form's count only as it
// evaluates them). A loop that runs form 1024 times asks once per step of
// its round: 7 for the loop itself, (< i 1024) and (setq i (+ i 1)), and
// form's steps.
TEST_F(Interrupt, TheSourceIsAskedOncePerStepsOfEvaluation) {
    struct Case {
        const char* form;
        int steps;
    };
    const Case cases[] = {
        {"1", 1},
        {"(list 1 \"a\" i)", 4},
        {"(list nil (+ 1 2))", 4},
        {"(if (< i 0) 1 2)", 5},
        {"(quote (1 2 3))", 1},
        {"(id (id 5))", 5},
    };
    run("(defun id (x) x)");
    for (const Case& c : cases) {
        CountingSource never(0);
        interpreter->interrupt_source = &never;
        interpreter->steps_until_interrupt_check = lisp::kStepsBetweenInterruptChecks;
        EXPECT_EQ(run(std::string("(setq i 0) (while (< i 1024) (setq i (+ i 1)) ") + c.form + ")"), "nil") << c.form;
        EXPECT_EQ(messages(), "") << c.form;
        EXPECT_EQ(never.checks, 7 + c.steps) << c.form;
    }
}

TEST_F(Interrupt, RunawayRecursionThroughEveryFormIsStopped) {
    const char* const programs[] = {
        "(defun r (n) (r n)) (r 1)",
        "(defun r (n) (if t (r n))) (r 1)",
        "(defun r (n) (cond (t (r n)))) (r 1)",
        "(defun r (n) (progn (and t (or nil (r n))))) (r 1)",
        "(defun r (n) (let ((a n) (b n)) (r (list a b)))) (r 1)",
        "(defun r (n) (let* ((a n)) (prog (b) (r a)))) (r 1)",
        "(defun r (n) (while (r n) nil)) (r 1)",
        "(defun r (n) (eval '(r 1))) (r 1)",
        "(defun r (n) (mapcar 'r '(1 2))) (r 1)",
        "(defun r (a b c d e f g h i j) (r a b c d e f g h i j)) (r 1 2 3 4 5 6 7 8 9 10)",
        "(defun r (n) (list (r n) (r n))) (r 1)",
        "(defun r (n) (+ 1 (r n))) (r 1)",
        "(defun r (n) (sprintf \"%d\" (r n))) (r 1)",
        "(defun r (n) (time (r n))) (r 1)",
    };
    for (const char* program : programs) {
        EXPECT_EQ(run(program), "nil") << program;
        EXPECT_EQ(messages(), "lisp: Evaluation nested too deeply; the command was stopped.\n") << program;
        EXPECT_EQ(interpreter->depth, 0) << program;
        EXPECT_EQ(interpreter->eval_depth, 0) << program;
        EXPECT_EQ(run("(+ 1 2)"), "3") << program;
    }
}

}  // namespace
