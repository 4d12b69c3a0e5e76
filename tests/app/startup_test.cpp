// Start-up on the in-memory screen: the layout from the margin variables,
// the command line's directories, redraw-all, the active panel, and the
// tear-down that gives the user's screen back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "app/application.h"
#include "app/command_line.h"
#include "app/layout.h"
#include "screen/window.h"
#include "tests/support/session_fixture.h"

namespace app {
// How a rectangle shows in a failure.
inline void PrintTo(const Rect& r, std::ostream* out) {
    *out << "(" << r.x1 << ", " << r.y1 << ")-(" << r.x2 << ", " << r.y2 << ")";
}
}  // namespace app

namespace {

struct LayoutCase {
    const char* name;
    const char* variables;
    app::Rect message, left, right;
};

std::ostream& operator<<(std::ostream& out, const LayoutCase& c) { return out << c.name; }

const LayoutCase kLayouts[] = {
    {"Defaults", "", {0, 24, 79, 24}, {0, 0, 39, 23}, {40, 0, 79, 23}},
    {"MarginsExample",
     "(setq back-top-margin 1 back-bottom-margin 1 back-side-margin 2 back-center-margin 1 message-area-height 2)",
     {0, 22, 79, 23}, {2, 1, 39, 20}, {40, 1, 77, 20}},
    {"NilAndZeroHeightMeanOneRow", "(setq message-area-height nil back-top-margin nil)",
     {0, 24, 79, 24}, {0, 0, 39, 23}, {40, 0, 79, 23}},
    {"NonIntegersCountAsZero", "(setq message-area-height \"3\" back-side-margin 'x back-top-margin -4)",
     {0, 24, 79, 24}, {0, 0, 39, 23}, {40, 0, 79, 23}},
    {"LayoutSizeFromTheInitFile", "(setq message-area-height 3 back-bottom-margin 2)",
     {0, 20, 79, 22}, {0, 0, 39, 19}, {40, 0, 79, 19}},
};

class StartupLayout : public testsupport::SessionTest, public ::testing::WithParamInterface<LayoutCase> {};

app::Rect rect_of(const screen::TextWindow* w) { return w ? app::Rect{w->x1, w->y1, w->x2, w->y2} : app::Rect{}; }


TEST_P(StartupLayout, WindowsFollowTheMargins) {
    testsupport::SessionTree tree({"a.txt"});
    eval(kQuietHooks);
    eval(GetParam().variables);
    start(tree.root(), tree.root());
    EXPECT_EQ(rect_of(window(app::kBackgroundWindow)), (app::Rect{0, 0, 79, 24}));
    EXPECT_EQ(rect_of(window(app::kMessageWindow)), GetParam().message);
    EXPECT_EQ(rect_of(window(app::kLeftPanelWindow)), GetParam().left);
    EXPECT_EQ(rect_of(window(app::kRightPanelWindow)), GetParam().right);
    EXPECT_TRUE(window(app::kMessageWindow)->wrap);
    EXPECT_TRUE(window(app::kMessageWindow)->shown);
    EXPECT_TRUE(window(app::kRightPanelWindow)->shown);
    EXPECT_EQ(window(app::kLeftPanelWindow)->attribute, 7);
    EXPECT_EQ(messages(), "");
}

INSTANTIATE_TEST_SUITE_P(Margins, StartupLayout, ::testing::ValuesIn(kLayouts),
                         [](const auto& row_info) { return std::string(row_info.param.name); });

class Startup : public testsupport::SessionTest {
protected:
    testsupport::SessionTree tree{{"one/", "two/", "three/", "one/inside.txt", "a.txt"}};
};

TEST_F(Startup, ThreeDirectoriesWarnOnceAndTheFirstTwoAreShown) {
    const char* argv[] = {"wex", "one", "two", "three"};
    ASSERT_EQ(chdir(tree.root().c_str()), 0);
    app::CommandLine line = app::parse_command_line(4, argv);
    ::testing::internal::CaptureStderr();
    app::load_command_line_files(*interpreter, line);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Warning: number of parameters is too many.\n");

    eval(kQuietHooks);
    start(line.left_directory, line.right_directory);  // relative: made absolute
    EXPECT_EQ(run("(list (get-this-path) (get-that-path))"),
              "(\"" + tree.at("one") + "\" \"" + tree.at("two") + "\")");
    EXPECT_NE(row(2).find("inside.txt"), std::string::npos) << backend.dump();
}

TEST_F(Startup, NoDirectoryMeansTheCurrentOne) {
    ASSERT_EQ(chdir(tree.at("two").c_str()), 0);
    eval(kQuietHooks);
    start("", "");
    EXPECT_EQ(run("(list (get-this-path) (get-that-path))"),
              "(\"" + tree.at("two") + "\" \"" + tree.at("two") + "\")");
}

TEST_F(Startup, RedrawAllIsCalledOnceAfterThePanelsAndPanelZeroIsActive) {
    eval("(setq calls nil)"
         "(defun decide-file-color (name attribute) nil)"
         "(defun redraw-all () (setq calls (cons (get-number-of-files) calls)) (redraw 0) (redraw 1))");
    start(tree.root(), tree.at("one"));
    EXPECT_EQ(run("calls"), "(5)");
    EXPECT_EQ(run("(get-active-window)"), "0");
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(std::string(cwd), tree.root()) << "the active panel's directory is the current one";
    // Only the active panel shows its cursor row inverted.
    EXPECT_EQ(row(2).substr(2, 12), "drwx---   40");  // "one/", under the cursor
    EXPECT_NE(backend.cell(5, 2).attr, backend.cell(45, 2).attr);
}

TEST_F(Startup, AMissingRedrawAllIsReported) {
    eval("(defun decide-file-color (name attribute) nil) (setq message-area-height 2)");
    start(tree.root(), tree.root());
    EXPECT_EQ(row(23).substr(0, 37), "lisp: Undefined function: redraw-all ");
}

TEST_F(Startup, TearDownGivesTheUsersScreenBack) {
    std::vector<std::string> user(25, std::string(80, '.'));
    user[0] = "$ the user's prompt";
    backend.fill(user);
    std::string before = backend.dump();
    eval(kQuietHooks);
    start(tree.root(), tree.root());
    EXPECT_NE(backend.dump(), before);
    finish();
    EXPECT_EQ(backend.dump(), before);
}

TEST_F(Startup, AWindowAScriptLeftOpenStaysOnTheScreen) {
    backend.fill(std::vector<std::string>(25, std::string(80, '.')));
    eval(kQuietHooks);
    start(tree.root(), tree.root());
    run("(new-window 2 3 6 1 30) (window-print 4 0 0 \"LEFT\")");
    finish();
    EXPECT_EQ(row(3).substr(0, 10), "..LEFT  ..");
    EXPECT_EQ(backend.cell(2, 3).attr, 30);
    EXPECT_EQ(row(4), std::string(80, '.'));
}

}  // namespace
