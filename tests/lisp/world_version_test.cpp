// Which evaluations leave the Lisp world as it was, so that their answers
// may be kept, and which change it.
#include <gtest/gtest.h>

#include <string>

#include "lisp/evaluator.h"
#include "lisp/reader.h"
#include "lisp/world_version.h"
#include "tests/support/lisp_fixture.h"

namespace {

class WorldVersion : public testsupport::LispTest {
protected:
    // Whether evaluating the form (read beforehand) changed the version.
    bool changes_world(const std::string& form) {
        lisp::Cell* expression = lisp::read_from_string(*interpreter, testsupport::cp932(form).c_str());
        std::uint64_t before = lisp::world_version();
        lisp::eval(*interpreter, expression);
        return lisp::world_version() != before;
    }
};

TEST_F(WorldVersion, OnlyCallsThatChangeMakeOrPrintNothingLeaveItAsItWas) {
    run("(defvar a 1) (defvar pair (cons 7 0)) (defvar names (list \"x.zip\" \"y\"))"
        "(defun pure (name attr) (cond ((= attr A_ARCHIVE) (string-tail= name \".sh\" \".zip\")) (t pair)))"
        "(defun counting () (setq a (+ a 1)))");
    messages();
    struct Case {
        const char* form;
        bool changes;
    };
    const Case cases[] = {
        {"(pure \"a.zip\" A_ARCHIVE)", false},
        {"(pure \"a\" A_DIR)", false},
        {"(and (< a 2) (string< \"a\" \"b\") (stristr \"x.ZIP\" \"zip\"))", false},
        {"(if (glob-match \"*.c\" \"a.c\") (logand 12 A_DIR) (- 3 1))", false},
        {"(car pair)", true},  // its argument list is made in the pool
        {"(counting)", true},  // setq
        {"(setq a a)", true},
        {"(defun pure2 () 1)", true},
        {"(cons 1 2)", true},          // makes a cell
        {"(+ 1000 1)", true},          // makes an integer cell (only 0..255 are kept)
        {"(concat \"a\" \"b\")", true},  // makes a text
        {"undefined-name", true},      // a message
        {"(string-tail= 5 \".zip\")", true},  // a usage message
        {"(getenv \"HOME\")", true},   // reads outside the interpreter
        {"(let ((a 2)) a)", true},     // not looked into: counted as a change
    };
    for (const Case& c : cases) EXPECT_EQ(changes_world(c.form), c.changes) << c.form;
}

}  // namespace
