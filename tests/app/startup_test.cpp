// Start-up on the in-memory screen: the layout from the margin variables,
// the command line's directories, redraw-all, the active panel, and the
// tear-down that gives the user's screen back.
#include <gtest/gtest.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "app/application.h"
#include "app/command_line.h"
#include "app/layout.h"
#include "panels/directory.h"
#include "screen/window.h"
#include "tests/panels/archive_test_support.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/session_fixture.h"

namespace app {
// How a rectangle shows in a failure.
inline void PrintTo(const Rect& r, std::ostream* out) {
    *out << "(" << r.x1 << ", " << r.y1 << ")-(" << r.x2 << ", " << r.y2 << ")";
}
}  // namespace app

namespace {

// One row of the layout table: variables is Lisp text evaluated before the session starts, and an
// empty text keeps the defaults. The three rectangles are what the windows must then cover.
struct LayoutCase {
    const char* name;
    const char* variables;
    app::Rect message, left, right;
};

// GoogleTest finds this operator beside the type and prints the case's name in a failure instead
// of its raw bytes.
std::ostream& operator<<(std::ostream& out, const LayoutCase& c) { return out << c.name; }

// Rectangles include both corners, on a screen of 80 columns and 25 rows. In
// LayoutSizeFromTheInitFile a bottom margin of 2 keeps rows 23 and 24 free, a message area of 3
// rows takes 20 to 22, and the panels end at row 19. In MarginsExample the side margin of 2 makes
// the panels start at column 2 and end at column 77.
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

// SessionTest brings the interpreter and the in-memory screen, WithParamInterface brings
// GetParam(), so the one body below runs once for each row of kLayouts.
class StartupLayout : public testsupport::SessionTest, public ::testing::WithParamInterface<LayoutCase> {};

// A null window gives a default Rect, so a window that was not made shows as a mismatch and not as
// a crash.
app::Rect rect_of(const screen::TextWindow* w) { return w ? app::Rect{w->x1, w->y1, w->x2, w->y2} : app::Rect{}; }


TEST_P(StartupLayout, WindowsFollowTheMargins) {
    testsupport::SessionTree tree({"a.txt"});
    eval(kQuietHooks);
    // The variables have to be set before start(), because the windows checked below are laid out
    // there.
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

// The lambda names each test after its row, so a row's name must be unique and use only characters
// that can stand in a test name.
INSTANTIATE_TEST_SUITE_P(Margins, StartupLayout, ::testing::ValuesIn(kLayouts),
                         [](const auto& row_info) { return std::string(row_info.param.name); });

class Startup : public testsupport::SessionTest {
protected:
    // A trailing slash makes a directory. A panel on the root therefore lists five entries: "..",
    // the three directories and a.txt.
    testsupport::SessionTree tree{{"one/", "two/", "three/", "one/inside.txt", "a.txt"}};
};

TEST_F(Startup, ThreeDirectoriesWarnOnceAndTheFirstTwoAreShown) {
    const char* argv[] = {"wex", "one", "two", "three"};
    // The arguments are relative names, so the current directory must be the tree's root before
    // the session resolves them.
    ASSERT_EQ(chdir(tree.root().c_str()), 0);
    app::CommandLine line = app::parse_command_line(4, argv);
    ::testing::internal::CaptureStderr();
    // Capturing begins after the parse, so the warning has to come from this call; one printed
    // while parsing would be missed here.
    app::load_command_line_files(*interpreter, line);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Warning: number of parameters is too many.\n");

    eval(kQuietHooks);
    start(line.left_directory, line.right_directory);  // relative: made absolute
    EXPECT_EQ(run("(list (get-this-path) (get-that-path))"),
              "(\"" + tree.at("one") + "\" \"" + tree.at("two") + "\")");
    // Row 0 holds the path and row 1 the "..", so the first real entry of "one" stands in row 2.
    EXPECT_NE(row(2).find("inside.txt"), std::string::npos) << backend.dump();
}

TEST_F(Startup, NoDirectoryMeansTheCurrentOne) {
    ASSERT_EQ(chdir(tree.at("two").c_str()), 0);
    eval(kQuietHooks);
    // Empty names stand for directories not given on the command line; both panels then take the
    // current one.
    start("", "");
    EXPECT_EQ(run("(list (get-this-path) (get-that-path))"),
              "(\"" + tree.at("two") + "\" \"" + tree.at("two") + "\")");
}

// Both panels on one directory: it is read once and the right panel gets a
// copy. What it shows must be what a read of its own shows: entries,
// attributes (stored ones included), colours, order and cursor; its marks
// are its own.
TEST_F(Startup, TwoPanelsOnOneDirectoryShowWhatTwoReadsShow) {
    tree.add("stored.txt:4");
    tree.add("tool.sh");
    tree.add("hide.me");
    // One character is stored, without a terminating zero. The 6 comes back as A_HIDDEN and
    // A_SYSTEM together, and the test needs a file system that accepts extended attributes.
    ASSERT_EQ(setxattr(tree.at("stored.txt").c_str(), testsupport::kStoredAttributeName, "6", 1, 0), 0);
    eval("(defun redraw-all () (redraw 0) (redraw 1))"
         "(defun hidden-file-p (name attr) (equal name \"hide.me\"))"
         "(defun decide-file-color (name attr)"
         "  (cond ((!= 0 (logand attr A_DIR)) (cons C_LCYAN C_BLUE))"
         "        ((!= 0 (logand attr A_SYSTEM)) (cons C_LMAGENTA C_BLACK))"
         "        ((string-tail= name \".sh\") (cons C_LGREEN C_BLACK))))"
         "(setq default-sort-type ST_EXTENSION)");
    start(tree.root(), tree.root());
    panels::Directory& left = *state().panel_set.panels[0];
    panels::Directory& right = *state().panel_set.panels[1];
    // The yardstick: a listing read from the disk with the same hooks, independent of the copy
    // that the right panel was given.
    panels::Directory own_read(tree.root(), state().panel_set.panel_hooks());
    ASSERT_EQ(left.getNumberOfFiles(), 7) << "\"..\", three directories, three files";
    EXPECT_EQ(left.find("hide.me"), nullptr);
    EXPECT_EQ(left.find("stored.txt")->getAttribute(), panels::A_HIDDEN | panels::A_SYSTEM);
    // 13 is the light magenta that the hook gives for A_SYSTEM, so the hook was asked with the
    // stored attribute already in place. The directory test comes first in its cond but does not
    // apply to this file.
    EXPECT_EQ(left.find("stored.txt")->foreground, 13);
    EXPECT_EQ(left.find("tool.sh")->foreground, 10);
    // Comparing the copy and the separate reading with the left panel also shows that those two
    // agree with each other.
    for (panels::Directory* other : {&right, &own_read}) {
        ASSERT_EQ(other->getNumberOfFiles(), left.getNumberOfFiles());
        EXPECT_EQ(other->cursor(), left.cursor());
        EXPECT_EQ(other->sortType(), panels::ST_EXTENSION);
        for (int i = 0; i < left.getNumberOfFiles(); ++i) {
            const panels::FileEntry& a = *left.getNth(i);
            const panels::FileEntry& b = *other->getNth(i);
            EXPECT_EQ(b.getName(), a.getName()) << i;
            EXPECT_EQ(b.getAttribute(), a.getAttribute()) << a.getName();
            EXPECT_EQ(b.getSize(), a.getSize()) << a.getName();
            EXPECT_EQ(b.getTime(), a.getTime()) << a.getName();
            EXPECT_EQ(b.foreground, a.foreground) << a.getName();
            EXPECT_EQ(b.background, a.background) << a.getName();
        }
    }
    // The screen: the same rows in both halves; only the active left panel
    // shows its cursor row inverted.
    for (int y = 0; y < 24; ++y) {
        EXPECT_EQ(row(y).substr(40, 40), row(y).substr(0, 40)) << y;
        // Entry n is drawn in row n + 1, below the path. The cursor's row is left out of the
        // attribute check because only the active panel inverts it; its text was still compared
        // above.
        if (y == left.cursor() + 1) continue;
        for (int x = 0; x < 40; ++x) ASSERT_EQ(backend.cell(40 + x, y).attr, backend.cell(x, y).attr) << x << "," << y;
    }
    int stored_row = left.getIndex("stored.txt") + 1;
    EXPECT_NE(row(stored_row).find("stored.txt"), std::string::npos) << backend.dump();
    EXPECT_EQ(left.getNth(stored_row - 1)->getAttribute(), panels::A_HIDDEN | panels::A_SYSTEM) << "the stored bits";
    // Marking an entry on the right must leave the left count at 0, which would fail if the copy
    // shared its entries' marks.
    right.toggleMark(2);
    EXPECT_EQ(right.getNumberOfMarked(), 1);
    EXPECT_EQ(left.getNumberOfMarked(), 0);
    EXPECT_EQ(messages(), "");
}

// A path in an archive on the command line opens the archive, as going
// there does: the archive itself on the left, a folder inside it on the
// right, and the same archive on both sides (each side its own listing).
TEST_F(Startup, APathInAnArchiveOpensTheArchive) {
    const std::string zip = tree.at("src.zip");
    ASSERT_TRUE(testsupport::write_file(
        zip, archivetests::zip_archive({{"lib/a.c", "int a;"}, {"lib/b.c", "int b;"}, {"top.txt", "top"}}, 1700000000)));
    eval(kQuietHooks);
    // This hook decides what counts as an archive: only the exact path of the zip does, while a
    // path such as src.zip/lib has to be traced back to it.
    eval("(defun archive-p (path) (equal path \"" + zip + "\"))");
    // Joins the names in panel order, each followed by a space. It looks the panel up in state()
    // at each call, so it works again after every new start.
    auto names = [this](int side) {
        std::string text;
        panels::Directory& panel = *state().panel_set.panels[side];
        for (int i = 0; i < panel.getNumberOfFiles(); ++i) text += panel.getNth(i)->getName() + " ";
        return text;
    };
    struct Case {
        std::string left, right;
        const char* left_names;
        const char* right_names;
    };
    const Case cases[] = {
        {zip, zip + "/lib", ".. lib top.txt ", ".. a.c b.c "},
        {zip, zip, ".. lib top.txt ", ".. lib top.txt "},
        {tree.root(), zip, ".. one three two a.txt src.zip ", ".. lib top.txt "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left + " " + c.right);
        start(c.left, c.right);
        EXPECT_EQ(names(0), c.left_names);
        EXPECT_EQ(names(1), c.right_names);
        // The answer is about the active panel, which is the left one. In the last case it is nil
        // although the right panel shows the archive.
        EXPECT_EQ(run("(in-archive-p)"), c.left == zip ? "1" : "nil");
        EXPECT_EQ(state().panel_set.panels[1]->isArchive(), 1);
        EXPECT_EQ(run("(list (get-this-path) (get-that-path))"), "(\"" + c.left + "\" \"" + c.right + "\")");
        EXPECT_EQ(row(0).substr(0, c.left.size()), c.left) << backend.dump();
        EXPECT_EQ(messages(), "");
        // Each case starts a session of its own, so this one has to be ended before the loop comes
        // round.
        finish();
    }
}

TEST_F(Startup, RedrawAllIsCalledOnceAfterThePanelsAndPanelZeroIsActive) {
    eval("(setq calls nil)"
         "(defun decide-file-color (name attribute) nil)"
         "(defun redraw-all () (setq calls (cons (get-number-of-files) calls)) (redraw 0) (redraw 1))");
    start(tree.root(), tree.at("one"));
    // Each call adds the active panel's file count to the list. One element means one call, and 5
    // means that panel 0 had been read by then; the right panel on "one" would have given 2.
    EXPECT_EQ(run("calls"), "(5)");
    EXPECT_EQ(run("(get-active-window)"), "0");
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(std::string(cwd), tree.root()) << "the active panel's directory is the current one";
    // Only the active panel shows its cursor row inverted.
    EXPECT_NE(row(2).find(" one/"), std::string::npos) << row(2);  // under the cursor
    // Column 45 is column 5 of the right panel, so both cells lie at the same place in their
    // halves.
    EXPECT_NE(backend.cell(5, 2).attr, backend.cell(45, 2).attr);
}

TEST_F(Startup, AMissingRedrawAllIsReported) {
    eval("(defun decide-file-color (name attribute) nil) (setq message-area-height 2)");
    start(tree.root(), tree.root());
    // With two message rows the area begins at row 23. The 37th character is the blank after the
    // name, so nothing follows it in the message.
    EXPECT_EQ(row(23).substr(0, 37), "lisp: Undefined function: redraw-all ");
}

TEST_F(Startup, TearDownGivesTheUsersScreenBack) {
    std::vector<std::string> user(25, std::string(80, '.'));
    user[0] = "$ the user's prompt";
    backend.fill(user);
    std::string before = backend.dump();
    eval(kQuietHooks);
    start(tree.root(), tree.root());
    // Makes sure the session really painted something; otherwise the final comparison would also
    // pass for a session that never drew.
    EXPECT_NE(backend.dump(), before);
    finish();
    EXPECT_EQ(backend.dump(), before);
}

TEST_F(Startup, AWindowAScriptLeftOpenStaysOnTheScreen) {
    backend.fill(std::vector<std::string>(25, std::string(80, '.')));
    eval(kQuietHooks);
    start(tree.root(), tree.root());
    // The window starts at column 2, row 3, is 6 wide and 1 high, and has attribute 30; 4 is the
    // number by which window-print reaches it. After the tear-down "LEFT" and two blanks fill
    // columns 2 to 7, and the user's dots are back on both sides.
    run("(new-window 2 3 6 1 30) (window-print 4 0 0 \"LEFT\")");
    finish();
    EXPECT_EQ(row(3).substr(0, 10), "..LEFT  ..");
    EXPECT_EQ(backend.cell(2, 3).attr, 30);
    EXPECT_EQ(row(4), std::string(80, '.'));
}

}  // namespace
