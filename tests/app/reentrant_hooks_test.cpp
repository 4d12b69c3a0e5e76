// A hook whose own work reads a panel calls the hooks again from inside
// itself: each call keeps its own arguments.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/session_fixture.h"

namespace {

class ReentrantHooks : public testsupport::SessionTest {
protected:
    testsupport::SessionTree tree{{"a.txt", "trigger.txt", "z.txt", "sub/"}};
};

// hidden-file-p reloads the other panel when it meets trigger.txt; that
// read asks hidden-file-p of every name there. Back in the outer call,
// name and attr are still what it was given.
TEST_F(ReentrantHooks, AHookKeepsItsArgumentsThroughANestedPanelRead) {
    eval(std::string(kQuietHooks) +
         "(setq seen nil nested 0)"
         "(defun hidden-file-p (name attr)"
         "  (setq nested (+ nested 1))"
         "  (if (and (equal name \"trigger.txt\") (equal seen nil))"
         "      (progn (setq seen t) (reload 1) (setq seen (list name attr))))"
         "  nil)");
    start(tree.root(), tree.root());
    eval("(setq seen nil nested 0)");
    EXPECT_EQ(run("(reload 0)"), "nil");
    EXPECT_EQ(run("seen"), "(\"trigger.txt\" 32)");
    // Both panels were read whole: six names each ("." is asked too).
    EXPECT_EQ(run("nested"), "12");
    EXPECT_EQ(run("(list (get-number-of-files) (progn (select 1) (get-number-of-files)))"), "(5 5)");
    EXPECT_EQ(messages(), "");
}

}  // namespace
