#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lisp/evaluator.h"
#include "lisp/function_table.h"
#include "lisp/reader.h"
#include "tests/support/lisp_fixture.h"

namespace {

using testsupport::LispTest;

struct EvalCase {
    const char* program;
    const char* value;
    const char* messages;
    friend std::ostream& operator<<(std::ostream& out, const EvalCase& c) { return out << c.program; }
};

class EvaluatorTest : public LispTest, public ::testing::WithParamInterface<EvalCase> {};

TEST_P(EvaluatorTest, Evaluates) {
    EXPECT_EQ(run(GetParam().program), GetParam().value);
    EXPECT_EQ(messages(), GetParam().messages);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, EvaluatorTest,
    ::testing::Values(
        // visibility: a callee never sees its caller's parameters
        EvalCase{"(defun f (x) (g)) (defun g () x) (f 1)", "nil", "lisp:: Undefined variable: x\n"},
        EvalCase{"(setq x 7) (defun f (x) (g)) (defun g () x) (f 1)", "7", ""},
        EvalCase{"(defun f (x) (let ((y 2)) (list x y))) (f 1)", "(1 2)", ""},
        EvalCase{"(defun f (x) x) (f 1) x", "nil", "lisp:: Undefined variable: x\n"},
        // arity is checked before any argument is evaluated
        EvalCase{"(defun f (x) x) (f (setq z 1) 2) z", "nil",
                 "lisp: Unmatch number of parameters (f ...)\nlisp:: Undefined variable: z\n"},
        EvalCase{"(car 1 2)", "nil", "lisp: Unmatch number of parameters (car ...)\n"},
        EvalCase{"(no-such-function)", "nil", "lisp: Undefined function: no-such-function\n"},
        EvalCase{"(funcall 'car '(1))", "nil", "lisp: Undefined function: funcall\n"},
        EvalCase{"(list undefined-var 2)", "(nil 2)", "lisp:: Undefined variable: undefined-var\n"},
        // redefinition, also of a built-in
        EvalCase{"(defun f () 1) (defun f () 2) (f)", "2", ""},
        EvalCase{"(defun car (x) 'mine) (car '(1))", "mine", ""},
        EvalCase{"(defun f (x 1 y) (list x y)) (f 'a 'b 'c)", "(a c)", "funcall: 関数の引き数の記述がへん\n"},
        EvalCase{"(defun f ()) (f)", "nil", ""},
        // a call's parameters are gone after it, whatever their number,
        // names or neighbours; the globals they hid come back
        EvalCase{"(setq a 'g) (defun f (a a) a) (list (f 1 2) a)", "(2 g)", ""},
        EvalCase{"(setq y 'g) (defun f (x 1 y) (list x y)) (list (f 'a 'b 'c) y)", "((a c) g)",
                 "funcall: 関数の引き数の記述がへん\n"},
        EvalCase{"(setq x 'g) (defun f (x) (let ((x 2)) (setq x 3)) x) (list (f 1) x)", "(1 g)", ""},
        EvalCase{"(setq c 'g) (defun f (a b c) (list c b a)) (list (f 1 2 3) c)", "((3 2 1) g)", ""},
        EvalCase{"(setq a 0) (defun f (a b c d e g h i j) (list a j)) (list (f 1 2 3 4 5 6 7 8 9) a)",
                 "((1 9) 0)", ""},
        EvalCase{"(defun f (n) (if (< n 1) 0 (+ n (f (- n 1))))) (list (f 20) n)", "(210 nil)",
                 "lisp:: Undefined variable: n\n"},
        EvalCase{"(defun f (a b) (list b a)) (f 1 2)", "(2 1)", ""},
        EvalCase{"(defun f)", "nil", "defun: 引き数は2つ以上です\n"},
        EvalCase{"(defun 1 ())", "nil", "defun: 第1引き数は関数名です\n"},
        EvalCase{"(defun f 5)", "nil", "defun: 第2引き数は仮引き数のリストです\n"},
        EvalCase{"(defun f (x) x)", "f", ""},
        // mapcar gives each element as a value and leaves the list alone
        EvalCase{"(setq l '((1 2) (3 4))) (list (mapcar 'car l) l)", "((1 3) ((1 2) (3 4)))", ""},
        EvalCase{"(defun twice (x) (list x x)) (mapcar 'twice '(a b))", "((a a) (b b))", ""},
        EvalCase{"(mapcar \"car\" '(1))", "nil", "(mapcar 'funcname list)\n"},
        EvalCase{"(mapcar 'car nil)", "nil", ""},
        // eq and equal
        EvalCase{"(list (eq '(a) '(a)) (equal '(a) '(a)) (eq \"ab\" \"ab\") (eq 300 300))", "(nil 1 1 1)", ""},
        EvalCase{"(list (eq nil nil) (eq nil 1) (eq 'a \"a\") (equal '(1 (2 \"x\")) '(1 (2 \"x\"))))",
                 "(1 nil nil 1)", ""},
        EvalCase{"(setq p '(1)) (eq p p)", "nil", ""},
        EvalCase{"(equal '(1 . 2) '(1 2))", "nil", ""},
        // forms whose head is not a symbol
        EvalCase{"((lambda) 1)", "nil", "lisp: Can't evaluate\n"},
        EvalCase{"(\"x\")", "nil", "lisp: Can't evaluate\n"}));

TEST_F(LispTest, CantEvaluatePrintsTheFormOnStandardError) {
    testing::internal::CaptureStderr();
    eval("(1 2)");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "CONS\t1\n\tCONS\t2\n\t\tnil\n");
    messages();
}

TEST_F(LispTest, NativeHookCallsPassValuesUnevaluated) {
    eval("(defun hook (name attr) (cons name attr))");
    lisp::Cell* answer = lisp::call_with_string_and_integer(*interpreter, "hook", "a.c", 300);
    EXPECT_EQ(testsupport::show(answer), "(\"a.c\" . 300)");
    answer = lisp::call_with_string(*interpreter, "list", "x y");
    EXPECT_EQ(testsupport::show(answer), "(\"x y\")");
    EXPECT_EQ(lisp::call_with_string(*interpreter, "missing-hook", "x"), nullptr);
    EXPECT_EQ(messages(), "lisp: Undefined function: missing-hook\n");
}

// A native call whose arguments are still forms evaluates them as a form's
// would be; a list shorter than the count stands for nils.
TEST_F(LispTest, NativeCallsMayHaveTheirArgumentsEvaluated) {
    eval("(defun pair (a b) (list b a)) (setq x 5)");
    lisp::Cell* forms = lisp::read_from_string(*interpreter, "((+ x 1) x)");
    EXPECT_EQ(testsupport::show(lisp::apply(*interpreter, "pair", forms, 2, true)), "(5 6)");
    EXPECT_EQ(testsupport::show(lisp::apply(*interpreter, "list", forms, 2, true)), "(6 5)");
    EXPECT_EQ(testsupport::show(lisp::apply(*interpreter, "list", forms, 3, true)), "(6 5 nil)");
    EXPECT_EQ(testsupport::show(lisp::apply(*interpreter, "pair", forms, 2, false)), "(x (+ x 1))");
    EXPECT_EQ(messages(), "");
    EXPECT_EQ(interpreter->eval_depth, 0);
}

// The argument cells of hook calls are reused by the next call; what a
// hook keeps of them, in a variable or a list, stays what it was given.
TEST_F(LispTest, HookArgumentsKeptByLispStayWhatTheyWere) {
    eval("(defun keep (name attr)"
         "  (setq names (cons name names))"
         "  (if (null first-name) (setq first-name name first-attr attr)))"
         "(defvar names nil) (defvar first-name nil) (defvar first-attr nil)");
    lisp::call_with_string_and_integer(*interpreter, "keep", "first", 300);
    lisp::call_with_string_and_integer(*interpreter, "keep", "second", 7);
    EXPECT_EQ(run("names"), "(\"second\" \"first\")");
    EXPECT_EQ(run("(list first-name first-attr)"), "(\"first\" 300)");
    EXPECT_EQ(messages(), "");
}

TEST_F(LispTest, HookArgumentKeptByLispStaysValid) {
    eval("(defun keep (name) (setq kept name))");
    std::string text = "first";
    lisp::call_with_string(*interpreter, "keep", text.c_str());
    text.assign(1000, 'x');  // the caller's buffer changes and moves
    lisp::call_with_string(*interpreter, "keep", "second");
    EXPECT_EQ(run("kept"), "\"second\"");
}

// A traced hook call notes each ending test of its text, and whether the
// text went anywhere else a built-in could look at it.
TEST_F(LispTest, AHookCallNotesWhatItDidWithItsText) {
    eval("(defun same (x) x)");
    using Endings = std::vector<std::optional<std::string>>;
    struct Case {
        const char* body;
        bool seen;
        std::vector<std::pair<Endings, int>> tests;
    };
    const Case cases[] = {
        {"(= attr 7)", false, {}},
        {"(string= name \"x\")", true, {}},
        {"(length name)", true, {}},
        {"(string-tail= name \".a\" \".b\")", false, {{{".a", ".b"}, 2}}},  // any case
        {"(string-tail= \".b\" name)", true, {}},
        {"(if (string-tail= name \".x\") (string-tail= name \".c\") nil)", false, {{{".x"}, 0}}},
        {"(if (string-tail= name \".b\") (string-tail= name \".c\" 5 \".b\") nil)", false,
         {{{".b"}, 1}, {{".c", std::nullopt, ".b"}, 3}}},
        {"(let ((n name)) (string-tail= n \".b\"))", false, {{{".b"}, 1}}},
        {"(same name)", false, {}},  // its answer, but no built-in looked at it
        {"(eval (quote name))", false, {}},
        {"(same (string-tail= (same name) \".zip\"))", false, {{{".zip"}, 0}}},
    };
    for (const Case& c : cases) {
        eval(std::string("(defun hook (name attr) ") + c.body + ")");
        lisp::TextTrace trace;
        lisp::call_with_string_and_integer(*interpreter, "hook", "file.B", 7, &trace);
        EXPECT_EQ(trace.seen, c.seen) << c.body;
        std::vector<std::pair<Endings, int>> tests;
        for (const lisp::EndingTest& test : trace.tests) tests.emplace_back(test.endings, test.outcome);
        if (!c.seen) {
            EXPECT_EQ(tests, c.tests) << c.body;
        }
    }
    // A built-in called as the hook takes the text whole.
    lisp::TextTrace trace;
    lisp::call_with_string_and_integer(*interpreter, "cons", "file", 7, &trace);
    EXPECT_TRUE(trace.seen);
    EXPECT_EQ(interpreter->text_trace, nullptr);
    EXPECT_EQ(messages(), "");
}

TEST_F(LispTest, NativeReadsOfVariablesAndFunctions) {
    eval("(setq answer 42)");
    EXPECT_EQ(testsupport::show(lisp::get_variable(*interpreter, "answer")), "42");
    EXPECT_EQ(lisp::get_variable(*interpreter, "missing"), nullptr);
    EXPECT_EQ(testsupport::show(lisp::get_variable(*interpreter, "K_F1")), "315");
    EXPECT_TRUE(lisp::function_exists(*interpreter, "car"));
    EXPECT_FALSE(lisp::function_exists(*interpreter, "hidden-file-p"));
    eval("(defun hidden-file-p (n a) nil)");
    EXPECT_TRUE(lisp::function_exists(*interpreter, "hidden-file-p"));
    EXPECT_EQ(messages(), "");
}

TEST_F(LispTest, RedefiningABuiltinKeepsOneEntry) {
    int before = interpreter->functions().count();
    eval("(defun car (x) x) (defun car (x) (list x))");
    EXPECT_EQ(interpreter->functions().count(), before);
    EXPECT_EQ(run("(car 1)"), "(1)");
}

TEST_F(LispTest, RunawayRecursionIsStoppedWithAMessage) {
    EXPECT_EQ(run("(defun down (n) (down (list n))) (down 1)"), "nil");
    EXPECT_EQ(messages(), "lisp: Evaluation nested too deeply; the command was stopped.\n");
    // binding constructs unwound and the next command runs normally
    EXPECT_EQ(interpreter->depth, 0);
    EXPECT_EQ(interpreter->variables().frame_level(), 0);
    EXPECT_EQ(run("n"), "nil");
    messages();
    EXPECT_EQ(run("(list 1 2)"), "(1 2)");
}

TEST_F(LispTest, BranchingRecursionDoesNotRetryTheLimitForever) {
    // Each level calls itself twice: without unwinding this would take 2^depth calls.
    EXPECT_EQ(run("(defun both (n) (both n) (both n)) (both 1)"), "nil");
    EXPECT_EQ(messages(), "lisp: Evaluation nested too deeply; the command was stopped.\n");
}

}  // namespace
