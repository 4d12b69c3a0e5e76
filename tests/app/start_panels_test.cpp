// Both panels that start on one directory: the directory is looked at once,
// but each panel asks the hooks of every entry, as a reading of its own
// does.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/session_fixture.h"

namespace {

class StartPanels : public testsupport::SessionTest {
protected:
    testsupport::SessionTree tree{{"a.txt", "b.sh", "sub/", ".hidden"}};
};

TEST_F(StartPanels, EachPanelOnOneDirectoryAsksTheHooksAsItsOwnReadingWould) {
    eval("(setq hidden-calls 0 colour-calls 0)"
         "(defun redraw-all () (redraw 0) (redraw 1))"
         "(defun hidden-file-p (name attr) (setq hidden-calls (+ hidden-calls 1)) (equal name \".hidden\"))"
         "(defun decide-file-color (name attr) (setq colour-calls (+ colour-calls 1)) nil)");
    start(tree.root(), tree.root());
    std::string at_start = run("(list hidden-calls colour-calls)");
    eval("(setq hidden-calls 0 colour-calls 0)");
    run("(reload 0)");
    std::string one_reading = run("(list hidden-calls colour-calls)");
    // Six names asked about (".", "..", four entries); the four kept (".."
    // and three) are coloured when added and again when sorted.
    EXPECT_EQ(one_reading, "(6 8)");
    EXPECT_EQ(at_start, "(12 16)");
    EXPECT_EQ(run("(list (get-number-of-files) (progn (select 1) (get-number-of-files)))"), "(4 4)");
    EXPECT_EQ(messages(), "");
}

}  // namespace
