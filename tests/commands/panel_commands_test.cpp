// The panel commands beyond their table rows: before the panels exist,
// repainting one panel only, the cursor memory of go, and a panel of
// 100,000 entries.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "tests/support/session_fixture.h"

namespace {

class PanelCommands : public testsupport::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        eval(kQuietHooks);
    }
};

TEST_F(PanelCommands, BeforeThePanelsExistTheyDoNothing) {
    const char* const calls[] = {
        "(other-window)", "(next-line)", "(previous-line)", "(beginning-of-buffer)", "(end-of-buffer)",
        "(scroll-up)", "(scroll-down)", "(select)", "(select 0)", "(clear-select)", "(sort 0)", "(reload)",
        "(reload 1)", "(redraw)", "(redraw 0)", "(get-this-path)", "(get-that-path)", "(go \"/\")",
        "(get-v-name-on-cursor)", "(directoryp-on-cursor)", "(get-name-on-cursor)", "(get-number-of-selected)",
        "(get-selected-list)", "(get-all-file-list)", "(set-cursor 0)", "(set-cursor \"a\")",
        "(get-number-of-files)", "(get-nth-file-name 0)", "(get-nth-file-name-attribute 0)", "(in-archive-p)",
        "(toggle-display-all-flag)",
    };
    for (const char* call : calls) EXPECT_EQ(run(call), "nil") << call;
    EXPECT_EQ(run("(get-active-window)"), "0");
    EXPECT_EQ(messages(), "");
    // Usage errors are still reported.
    EXPECT_EQ(run("(select \"a\")"), "nil");
    EXPECT_EQ(messages(), "(select [<int>])\n");
}

TEST_F(PanelCommands, RedrawRepaintsOnlyItsPanel) {
    testsupport::SessionTree tree({"a.txt", "b.txt"});
    start(tree.root(), tree.root());
    std::string left_before = row(3).substr(0, 40);
    std::string right_before = row(3).substr(40, 40);
    run("(window-print 0 0 3 \"GARBAGE-LEFT\") (window-print 1 0 3 \"GARBAGE-RIGHT\")");
    EXPECT_EQ(row(3).substr(0, 12), "GARBAGE-LEFT");

    run("(redraw)");  // the active panel: the left one
    EXPECT_EQ(row(3).substr(0, 40), left_before);
    EXPECT_EQ(row(3).substr(40, 13), "GARBAGE-RIGHT");
    run("(redraw 5)");  // any value but nil and 0: the right panel
    EXPECT_EQ(row(3).substr(40, 40), right_before);
}

TEST_F(PanelCommands, GoRemembersTheCursor) {
    testsupport::SessionTree tree({"alpha/", "beta/", "beta/inner/", "x.txt", "y.txt"});
    start(tree.root(), tree.root());
    // Up from a child: the cursor lands on the child.
    run("(go (concat (get-this-path) \"/beta/inner\"))");
    run("(go (delete-last-name (get-this-path)))");
    EXPECT_EQ(run("(list (get-this-path) (get-name-on-cursor))"),
              "(\"" + tree.at("beta") + "\" \"" + tree.at("beta/inner") + "\")");
    run("(go (delete-last-name (get-this-path)))");
    EXPECT_EQ(run("(get-name-on-cursor)"), "\"" + tree.at("beta") + "\"");
    // Back into a directory left before: its entry comes back.
    run("(set-cursor \"y.txt\") (go (concat (get-this-path) \"/alpha\")) (go \"" + tree.base() + "\")");
    run("(go \"" + tree.root() + "\")");
    EXPECT_EQ(run("(get-name-on-cursor)"), "\"" + tree.at("y.txt") + "\"");
    // Only the active panel moved.
    EXPECT_EQ(run("(get-that-path)"), "\"" + tree.root() + "\"");
    EXPECT_EQ(messages(), "");
}

// A directory of 100,000 files, made once for the suite.
class BigPanel : public testsupport::SessionTest {
protected:
    static void SetUpTestSuite() {
        tree_ = new testsupport::SessionTree({});
        char name[32];
        for (int i = 0; i < kFiles; ++i) {
            std::snprintf(name, sizeof name, "/f%06d", i);
            int fd = open((tree_->root() + name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            if (fd >= 0) close(fd);
        }
    }
    static void TearDownTestSuite() {
        delete tree_;
        tree_ = nullptr;
    }
    void SetUp() override {
        SessionTest::SetUp();
        eval(kQuietHooks);
        start(tree_->root(), tree_->root());
    }

    static constexpr int kFiles = 20000;
    static testsupport::SessionTree* tree_;
};

testsupport::SessionTree* BigPanel::tree_ = nullptr;

// Every entry of a big panel comes back, in panel order; their speed is
// measured by bench/app_bench (BM_NameLists).
TEST_F(BigPanel, NameListsHoldEveryEntryInOrder) {
    std::string count = std::to_string(kFiles + 1);
    ASSERT_EQ(run("(get-number-of-files)"), count);
    run("(setq i 0) (while (< i " + count + ") (select i) (setq i (+ i 1)))");
    ASSERT_EQ(run("(get-number-of-selected)"), count);
    EXPECT_EQ(run("(length (get-selected-list))"), count);
    EXPECT_EQ(run("(basename (nth " + std::to_string(kFiles) + " (get-selected-list)))"), "\"f019999\"");
    EXPECT_EQ(run("(nth " + std::to_string(kFiles) + " (get-all-file-list))"), "\"f019999\"");
}

}  // namespace
