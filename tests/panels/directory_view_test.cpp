// The panel in its window: painting, the cursor and scrolling rules, marks
// and their colours, the empty panel, and the name queries.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "panels/directory.h"
#include "tests/panels/panel_fixture.h"
#include "util/path.h"

namespace paneltests {
namespace {

using panels::Directory;

// Puts directory panels on a window of a test screen and compares painted rows, colour attributes
// and the cursor with what the panel should show. A test fills a temporary directory, makes a
// panel and calls its commands, which must repaint by themselves. List index i is painted on
// window row i - top + 1, since row 0 holds the directory path, and a line of dashes follows the
// last entry. Cursor, top and marks carry over from step to step, so the order within a test
// matters.
std::string two_digits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

const std::string kDashes = painted(std::string(299, '-'));
const std::string kBlank = painted("");

// A panel on a window, painted and active, as goPanel leaves it.
struct ShownPanel {
    // The window is set before redraw, which paints into it, and setActive(1) comes last to bring
    // out the cursor. The panel goes on using the view's window, so the view must outlive this
    // object.
    ShownPanel(const std::string& path, PanelScreen& view, panels::PanelHooks& hooks = panels::no_hooks())
        : panel(path, hooks) {
        panel.setWindow(view.window());
        panel.redraw();
        panel.setActive(1);
    }
    Directory panel;
};

class PanelView : public ::testing::Test {
protected:
    // An active panel's directory is the current one, as NameQueries checks, so the process's
    // directory needs guarding from test to test.
    CwdGuard cwd;
    PanelScreen view;

    // The row of entry index as painted, given the panel's top.
    std::string row_of(Directory& panel, int index) { return view.row(index - panel.top() + 1); }
    void expect_rows_show_entries(Directory& panel) {
        for (int y = 1; y < PanelScreen::kWindowRows; ++y) {
            // getNth gives null past the last entry, which leaves two cases: the index equal to
            // the number of files is the end line, and later ones are blank. With 30 entries and
            // top 11, row 20 stands for index 30 and so expects dashes.
            panels::FileEntry* entry = panel.getNth(panel.top() + y - 1);
            std::string expected = entry ? painted_row(*entry)
                                         : panel.top() + y - 1 == panel.getNumberOfFiles() ? kDashes : kBlank;
            EXPECT_EQ(view.row(y), expected) << "row " << y;
        }
    }
};

TEST_F(PanelView, ThirtyEntriesInTwentyRows) {
    TempDir dir;
    for (int i = 1; i <= 29; ++i) dir.file("f" + two_digits(i));
    ShownPanel shown(dir.path(), view);
    Directory& panel = shown.panel;
    ASSERT_EQ(panel.getNumberOfFiles(), 30);
    ASSERT_EQ(panel.rows(), 20);
    EXPECT_EQ(view.row(0).substr(0, dir.path().size()), dir.path());
    expect_rows_show_entries(panel);

    panel.beginningOfBuffer();
    for (int i = 1; i <= 18; ++i) {
        panel.nextLine();
        EXPECT_EQ(panel.top(), 0) << "cursor " << i;
    }
    EXPECT_EQ(view.attribute(1, 19), 0x70) << "the cursor row is reversed";
    // Index 19 would be on the last list row, and the list jumps by half its 20 rows instead of by
    // one: top becomes 9 and the cursor is painted on row 19 - 9 + 1 = 11.
    panel.nextLine();  // onto the last list row
    EXPECT_EQ(panel.cursor(), 19);
    EXPECT_EQ(panel.top(), 9);
    expect_rows_show_entries(panel);
    EXPECT_EQ(view.attribute(1, 11), 0x70);
    EXPECT_EQ(view.attribute(1, 10), 0x07);

    panel.endOfBuffer();
    EXPECT_EQ(panel.cursor(), 29);
    EXPECT_EQ(panel.top(), 11);
    EXPECT_EQ(view.row(20), kDashes) << "the end line is on the last list row";
    expect_rows_show_entries(panel);

    // scrollDown goes towards the start and scrollUp towards the end, 20 entries at a time: 29 to
    // 9, then 9 stops at 0; 0 to 20, then 20 stops at 29.
    panel.scrollDown();
    EXPECT_EQ(panel.cursor(), 9);
    panel.scrollDown();
    EXPECT_EQ(panel.cursor(), 0);
    EXPECT_EQ(panel.top(), 0);
    panel.scrollUp();
    EXPECT_EQ(panel.cursor(), 20);
    panel.scrollUp();
    EXPECT_EQ(panel.cursor(), 29) << "scrolling stops at the last entry";
    panel.previousLine();
    EXPECT_EQ(panel.cursor(), 28);
}

// Both panels step from index 1 to 2 without scrolling, so 10 and 5001 entries must cost the same
// number of cells. Repainting the whole list would go past the limit checked at the end.
TEST_F(PanelView, CursorMoveRepaintsTwoRowsWhateverThePanelSize) {
    TempDir small;
    TempDir large;
    for (int i = 1; i <= 9; ++i) small.file("f" + std::to_string(i));
    for (int i = 1; i <= 5000; ++i) large.file("f" + std::to_string(i));
    long cost[2];
    int k = 0;
    for (const TempDir* dir : {&small, &large}) {
        ShownPanel shown(dir->path(), view);
        long before = view.backend().cells_written();
        shown.panel.nextLine();
        cost[k++] = view.backend().cells_written() - before;
        EXPECT_EQ(shown.panel.cursor(), 2);
    }
    EXPECT_EQ(cost[0], cost[1]);
    EXPECT_GT(cost[0], 0);
    EXPECT_LE(cost[0], 4 * PanelScreen::kColumns) << "two rows, each cleared and written";
}

class PanelColours : public PanelLispTest {
protected:
    void SetUp() override {
        PanelLispTest::SetUp();
        // The low four bits of a screen attribute are the foreground, the next ones the
        // background: light yellow 14 on blue 1 is 0x1E, light cyan 11 on blue is 0x1B.
        run("(defun decide-file-color (name attr)"
            "  (if (zerop (logand attr A_DIR)) (cons C_LYELLOW C_BLUE) (cons C_LCYAN C_BLUE)))");
        for (const char* name : {"a", "b", "c"}) dir.file(name);
        dir.directory("d");
    }
    TempDir dir;
};

TEST_F(PanelColours, MarksAndTheCursorRowOnTheScreen) {
    ShownPanel shown(dir.path(), view, *hooks);
    Directory& panel = shown.panel;  // .., d, a, b, c; cursor on d
    ASSERT_EQ(panel.getNth(2)->getName(), "a");
    EXPECT_EQ(view.attribute(1, 3), 0x1E) << "a: light yellow on blue";
    EXPECT_EQ(view.attribute(1, 2), 0xB1) << "d: light cyan on blue, swapped under the cursor";
    EXPECT_EQ(view.attribute(0, 2), 0x07) << "column 0 is the window's margin";

    EXPECT_EQ(panel.toggleMark(2), 1);
    EXPECT_EQ(view.attribute(1, 3), 0x8E) << "marked: foreground on background 8";
    EXPECT_EQ(view.row(3)[1], '@');
    panel.setCursor(2);
    EXPECT_EQ(view.attribute(1, 3), 0xE8) << "the marked cursor row swapped";
    EXPECT_EQ(view.attribute(1, 2), 0x1B) << "the old cursor row repainted";
    panel.setActive(0);
    EXPECT_EQ(view.attribute(1, 3), 0x8E) << "an inactive panel shows no cursor";
    panel.setActive(1);

    EXPECT_EQ(panel.toggleMark(4), 1);
    EXPECT_EQ(panel.toggleMark(5), -1);
    EXPECT_EQ(panel.toggleMark(-1), -1);
    EXPECT_EQ(panel.getNumberOfMarked(), 2);
    struct Step {
        int from;
        int found;
    };
    // The search starts after the given index, with -1 meaning from the beginning. Another
    // negative number, -5, finds nothing, and neither does INT_MAX, where adding one would
    // overflow.
    for (Step s : {Step{-1, 2}, Step{2, 4}, Step{4, -1}, Step{-5, -1}, Step{INT_MAX, -1}})
        EXPECT_EQ(panel.getMarkIndex(s.from), s.found) << "from " << s.from;

    panel.clearMarks();
    EXPECT_EQ(panel.getNumberOfMarked(), 0);
    EXPECT_EQ(view.attribute(1, 3), 0xE1);
    EXPECT_EQ(view.attribute(1, 5), 0x1E);
    EXPECT_EQ(view.row(5)[1], ' ');
    panel.toggleMarkOnCursor();
    EXPECT_EQ(panel.getMarkIndex(-1), 2);
    EXPECT_EQ(messages(), "");
}

TEST_F(PanelColours, EmptyPanelShowsTheEndLine) {
    // Hides each name, ".." included, and has to be defined before the panel reads the directory.
    run("(defun hidden-file-p (name attr) t)");
    ShownPanel shown(dir.path(), view, *hooks);
    Directory& panel = shown.panel;
    EXPECT_EQ(panel.getNumberOfFiles(), 0);
    EXPECT_EQ(panel.cursor(), -1);
    EXPECT_EQ(view.row(1), kDashes);
    EXPECT_EQ(view.row(2), kBlank);
    EXPECT_EQ(view.attribute(1, 1), 0x07);

    // beginningOfBuffer sets 0 even without entries, so the cursor can stand on the end line;
    // endOfBuffer below sets count - 1, which is -1 here, and the highlight goes away.
    panel.beginningOfBuffer();
    EXPECT_EQ(panel.cursor(), 0);
    EXPECT_EQ(view.row(1), kDashes);
    EXPECT_EQ(view.attribute(1, 1), 0x70) << "the end line under the cursor";

    // On failure the two queries treat the buffer differently: getVNameOnCursor leaves it alone,
    // getNameOnCursor empties it.
    std::string buffer = "untouched";
    EXPECT_FALSE(panel.getVNameOnCursor(buffer));
    EXPECT_EQ(buffer, "untouched");
    EXPECT_FALSE(panel.getNameOnCursor(buffer));
    EXPECT_EQ(buffer, "");
    EXPECT_EQ(panel.isDirectoryOnCursor(), 0);
    panel.toggleMarkOnCursor();
    panel.nextLine();
    panel.scrollUp();
    EXPECT_EQ(panel.cursor(), 0);
    panel.endOfBuffer();
    EXPECT_EQ(panel.cursor(), -1);
    EXPECT_EQ(view.attribute(1, 1), 0x07);
}

TEST_F(PanelView, NameQueries) {
    TempDir dir;
    dir.directory("Docs");
    dir.file("read me.txt");
    ShownPanel shown(dir.path(), view);
    Directory& panel = shown.panel;  // .., Docs, read me.txt
    std::string out;
    EXPECT_TRUE(panel.getNameOnCursor(out));
    EXPECT_EQ(out, dir.at("Docs"));
    EXPECT_EQ(panel.isDirectoryOnCursor(), 1);
    // A null name puts the cursor on the first entry, ".."; getPathOnCursor then keeps the ".." in
    // the path, while getVNameOnCursor resolves it to the parent.
    panel.setCursorByName(nullptr);
    EXPECT_EQ(panel.cursor(), 0);
    EXPECT_TRUE(panel.getPathOnCursor(out));
    EXPECT_EQ(out, dir.at(".."));
    EXPECT_TRUE(panel.getVNameOnCursor(out));
    std::string parent = dir.path().substr(0, dir.path().rfind('/'));
    EXPECT_EQ(out, parent);
    panel.setCursorByName("READ ME.TXT");
    EXPECT_EQ(panel.cursor(), 2);
    panel.setCursorByName("nothing");
    panel.setCursor(3);
    panel.setCursor(-1);
    EXPECT_EQ(panel.cursor(), 2);
    EXPECT_EQ(panel.isDirectoryOnCursor(), 0);

    unsigned attribute = 12345;
    panel.getNthFileNameAttribute(3, out, attribute);
    EXPECT_EQ(out, "");
    EXPECT_EQ(attribute, 12345u);
    panel.getNthFileNameAttribute(1, out, attribute);
    EXPECT_EQ(out, dir.at("Docs"));
    EXPECT_EQ(attribute, panels::A_DIR);
    EXPECT_EQ(panel.find("docs"), panel.getNth(1));
    EXPECT_EQ(panel.find("doc"), nullptr);
    EXPECT_EQ(util::current_directory(), dir.path()) << "the active panel's directory is the current one";
}

TEST_F(PanelView, CommandKeyKillAndInternalErrors) {
    TempDir dir;
    for (const char* name : {"b", "a"}) dir.file(name);
    ShownPanel shown(dir.path(), view);
    Directory& panel = shown.panel;
    panel.sort(panels::ST_LENGTH);  // equal sizes: bytes
    panel.sort(panels::ST_EXTENSION);
    std::vector<std::string> before = names(panel);
    panel.command('x');
    EXPECT_EQ(names(panel), before);
    panel.command('s');
    EXPECT_EQ(names(panel), (std::vector<std::string>{"..", "a", "b"}));
    EXPECT_EQ(panel.sortType(), panels::ST_NAME);

    testing::internal::CaptureStderr();
    // The list has indices 0 to 2, so 3 is the first one past the end. Both calls report to stderr
    // and remove nothing.
    panel.kill(3);
    panel.kill(-1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Directory::kill(): wrong parameter.\nDirectory::kill(): wrong parameter.\n");
    panel.kill(1);
    EXPECT_EQ(names(panel), (std::vector<std::string>{"..", "b"}));
    EXPECT_EQ(panel.isArchive(), 0);
}

}  // namespace
}  // namespace paneltests

namespace paneltests {
namespace {

// A window made taller (the terminal grew) shows the entries above the
// old top rather than blank rows below the list.
TEST(PanelWindowGrows, ShowsEntriesAboveRatherThanBlankRows) {
    CwdGuard cwd;
    TempDir dir;
    for (int i = 1; i <= 29; ++i) dir.file("f" + std::to_string(100 + i));
    screen::testing::OpenScreen s(40, 40);
    screen::Window small(0, 0, 39, 5, 7), tall(0, 0, 39, 39, 7);
    small.show();
    panels::Directory panel(dir.path());
    panel.setWindow(&small);
    panel.endOfBuffer();
    // The last entry is index 29 and the small window has 5 list rows below the path row, so top
    // has gone past 20. Kept at 21, say, the tall window would show nine entries, the end line and
    // 29 blank rows.
    ASSERT_GT(panel.top(), 20);
    tall.show();
    panel.setWindow(&tall);
    EXPECT_EQ(panel.top(), 0) << "30 entries fit in 39 rows";
}

}  // namespace
}  // namespace paneltests
