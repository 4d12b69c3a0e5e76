// set-marks, and the keys that stop a file operation while it runs.
#include <gtest/gtest.h>

#include <string>

#include "screen/keys.h"
#include "tests/support/session_fixture.h"

namespace {

class MarkCommands : public testsupport::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        eval(kQuietHooks);
    }
};

TEST_F(MarkCommands, SetMarksMarksExactlyTheNamedEntries) {
    testsupport::SessionTree tree({"a.txt", "b.txt", "c.txt", "dir/"});
    start(tree.root(), tree.root());
    run("(select 1) (select 2)");  // dir and a.txt
    EXPECT_EQ(run("(set-marks (list \"/elsewhere/b.txt\" \"c.txt\" \"..\" \"missing\"))"), "2");
    EXPECT_EQ(run("(get-selected-list)"), "(\"" + tree.at("b.txt") + "\" \"" + tree.at("c.txt") + "\")");
    EXPECT_EQ(run("(set-marks nil)"), "0");
    EXPECT_EQ(run("(get-number-of-selected)"), "0");
    EXPECT_EQ(run("(set-marks 5)"), "nil");
    EXPECT_EQ(messages(), "(set-marks <names>)\n");
}

// A question that takes longer than the stop interval; Esc waits in the
// keys typed ahead. The next look at the keys stops the copy.
TEST_F(MarkCommands, EscTypedAheadStopsAFileOperation) {
    testsupport::SessionTree tree({"from/", "from/a.txt:10", "from/b.txt:10", "to/", "to/a.txt:3", "to/b.txt:3"});
    start(tree.root(), tree.root());
    // Loops of doubling length until one of them took 60 ms, whatever the
    // machine's speed.
    eval("(defun slow (source target)"
         "  (let ((n 1000))"
         "    (while (< (time (let ((i 0)) (while (< i n) (setq i (+ i 1))))) 60) (setq n (* n 2))))"
         "  'yes)");
    backend.push_key(screen::K_ESC);
    EXPECT_EQ(run("(nth 3 (tree-copy (list \"" + tree.at("from/a.txt") + "\" \"" + tree.at("from/b.txt") + "\") \"" +
                  tree.at("to") + "\" 'slow))"),
              "1")
        << "stopped";
    EXPECT_EQ(backend.pending_keys(), 0u) << "the Esc was taken";
}

}  // namespace
