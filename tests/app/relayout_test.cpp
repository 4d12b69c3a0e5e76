// A resize lays the screen out again through the init file's layout
// hook, also while a command waits in a dialog; Ctrl-L does the same on
// request; and the status line under the panels follows the cursor.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "app/layout.h"
#include "app/main_loop.h"
#include "app/status_line.h"
#include "panels/directory.h"
#include "screen/keyboard.h"
#include "screen/window.h"
#include "tests/support/session_fixture.h"

namespace {

using screen::ScreenSize;

app::Rect rect_of(const screen::TextWindow* w) { return w ? app::Rect{w->x1, w->y1, w->x2, w->y2} : app::Rect{}; }

class Relayout : public testsupport::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        eval(kQuietHooks);
        eval("(setq back-top-margin 1 back-bottom-margin 1 message-area-height 2 status-line-height 2)"
             "(setq laid-out 0)"
             "(defun layout-screen () (calc-screen-size) (setq laid-out (+ laid-out 1)))"
             "(layout-screen)");
    }
    testsupport::SessionTree tree{{"alpha/", "beta/", "a.txt", "b.txt"}};
};

TEST_F(Relayout, AResizeLaysTheScreenOutAgainThroughTheHook) {
    start(tree.root(), tree.root());
    backend.set_display_size(ScreenSize{60, 20}, true);
    backend.push_key('x');
    EXPECT_EQ(screen::read_key(), 'x') << "the resize is no key for the program";
    EXPECT_EQ(run("laid-out"), "2");
    EXPECT_EQ(run("(get-screen-size)"), "(60 . 20)");
    EXPECT_EQ(backend.size().columns, 60);
    EXPECT_EQ(rect_of(window(app::kLeftPanelWindow)), (app::Rect{0, 1, 29, 14}));
    EXPECT_EQ(rect_of(window(app::kRightPanelWindow)), (app::Rect{30, 1, 59, 14}));
    EXPECT_EQ(rect_of(state().status_window->text()), (app::Rect{0, 15, 59, 16}));
    EXPECT_EQ(rect_of(window(app::kMessageWindow)), (app::Rect{0, 17, 59, 18}));
    EXPECT_EQ(state().active()->rows(), 13) << "the panel fits its new window";
    EXPECT_EQ(row(1).substr(0, tree.root().size()), tree.root()) << "redraw-all painted the new layout";

    backend.set_display_size(ScreenSize{100, 30}, true);
    EXPECT_EQ(screen::poll_key(), screen::kNoKey);
    EXPECT_EQ(rect_of(window(app::kRightPanelWindow)), (app::Rect{50, 1, 99, 24}));
    EXPECT_EQ(run("laid-out"), "3");
}

// A command waiting in a dialog: the base windows move under it, the
// dialog keeps its place and its text (cut at the edge while the screen
// is small), and the command goes on with the next key.
TEST_F(Relayout, WhileADialogWaitsForAKey) {
    eval("(global-set-key nil \"d\" '(let ((w (new-window 30 8 40 3 31)))"
         "  (window-print w 1 1 \"dialog-text-here-and-more-text\") (setq got (get-key)) (delete-window w)))");
    start(tree.root(), tree.root());
    struct Resizing : screen::KeySource {
        Resizing(screen::MemoryBackend& b) : backend(b) {}
        int next_key(bool wait) override {
            if (!wait) return screen::kNoKey;
            switch (step++) {
            case 0: return 'd';
            case 1: backend.set_display_size(ScreenSize{50, 16}); return screen::kResizeKey;
            case 2: small = backend.row_text(9); backend.set_display_size(ScreenSize{90, 30}); return screen::kResizeKey;
            case 3: large = backend.row_text(9); return 'k';
            default: return screen::kNoKey;
            }
        }
        screen::MemoryBackend& backend;
        int step = 0;
        std::string small, large;
    } resizing(backend);
    screen::set_key_source(&resizing);
    session->run();
    screen::set_key_source(&backend);
    EXPECT_EQ(run("got"), "107") << "the dialog got the key after the resizes";
    EXPECT_EQ(resizing.small.substr(30), " dialog-text-here-an") << "cut at the screen's edge";
    EXPECT_EQ(resizing.large.substr(30, 32), " dialog-text-here-and-more-text ");
    EXPECT_EQ(run("(get-screen-size)"), "(90 . 30)");
    EXPECT_EQ(row(9).find("dialog"), std::string::npos) << "gone with its command";
}

TEST_F(Relayout, RelayoutScreenRedrawsTheWholeDisplay) {
    start(tree.root(), tree.root());
    int full = backend.full_redraws();
    EXPECT_EQ(run("(relayout-screen)"), "1");
    EXPECT_EQ(backend.full_redraws(), full + 1);
    EXPECT_EQ(run("laid-out"), "2");
    EXPECT_EQ(run("(suspend-wex)"), "nil") << "no terminal to hand back here";
    EXPECT_EQ(messages(), "wex cannot stop here: the shell that started it has no job control.\n");
}

// The status line follows the active panel's cursor once per picture.
TEST_F(Relayout, TheStatusLineFollowsTheCursor) {
    tree.add("a-rather-long-name-that-will-not-fit-in-a-panel-row-at-all.txt");
    eval("(global-set-key nil K_DOWN '(next-line))");
    start(tree.root(), tree.root());
    EXPECT_EQ(row(20).substr(0, 7), "alpha/ ");
    app::run_key(*interpreter, state(), *keys, screen::K_DOWN);
    app::run_key(*interpreter, state(), *keys, screen::K_DOWN);
    EXPECT_EQ(row(20), "a-rather-long-name-that-will-not-fit-in-a-panel-row-at-all.txt                  ");
    EXPECT_NE(row(21).find("3 files, 2 dirs: 0 bytes"), std::string::npos) << row(21);
    EXPECT_EQ(backend.cell(0, 20).attr, 7) << "white on black without status-line-attribute";
}

// Each move writes only what changed in the status line's rows; after
// every move they still show exactly the entry's texts: names of double-
// byte characters differing in their middle, entries whose facts are
// alike, and ones whose size or time alone differ.
TEST_F(Relayout, TheStatusLineShowsEveryEntryExactlyAfterEachMove) {
    const char* files[][2] = {{"ab.txt", ""}, {"ac.txt", ""}, {"big.bin", "1234567"},
                              {"\xe6\x97\xa5\xe6\x9c\xac.txt", "x"}, {"\xe6\x97\xa5\xe4\xbb\x98.txt", "x"},
                              {"\xe6\x97\xa5\xe6\x9c\xa8.txt", "x"}, {"\xe6\x97\xa5.txt", "x"}, {"old.txt", "x"}};
    for (const auto& file : files) {
        int fd = open(tree.at(file[0]).c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, file[1], std::char_traits<char>::length(file[1])), static_cast<ssize_t>(std::char_traits<char>::length(file[1])));
        close(fd);
    }
    const timespec old_times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, tree.at("old.txt").c_str(), old_times, 0), 0);
    eval("(global-set-key nil K_DOWN '(next-line)) (global-set-key nil K_UP '(previous-line))");
    start(tree.root(), tree.root());
    panels::Directory& panel = *state().active();
    int width = state().status_window->width();
    int entries = panel.getNumberOfFiles();
    ASSERT_EQ(entries, 13);
    for (int step = 0; step < 2 * entries; ++step) {
        app::run_key(*interpreter, state(), *keys, step < entries ? screen::K_DOWN : screen::K_UP);
        app::StatusTexts expected = app::status_texts(panel, width, 2);
        ASSERT_EQ(row(20), expected.name) << "step " << step;
        ASSERT_EQ(row(21), expected.facts) << "step " << step;
    }
}

// The texts for a width: the name whole (or cut in the middle), a link's
// target, then the size, the time to the second and the totals, dropping
// the least needed first.
TEST(StatusTexts, FitTheWidth) {
    testsupport::SessionTree tree({"alpha/"});
    int fd = open(tree.at("five.bin").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, 5000000000LL), 0);
    close(fd);
    ASSERT_EQ(symlink("five.bin", tree.at("to-five").c_str()), 0);
    panels::Directory panel(tree.root());
    panel.setCursorByName("to-five");
    app::StatusTexts wide = app::status_texts(panel, 100, 2);
    EXPECT_EQ(wide.name, "to-five -> five.bin" + std::string(81, ' ')) << "padded to the width";
    EXPECT_EQ(wide.facts.substr(0, 31), "4.656G  (5,000,000,000 bytes)  ");
    EXPECT_NE(wide.facts.find("2 files, 1 dir: 9.313G"), std::string::npos) << wide.facts;
    EXPECT_NE(wide.facts.find(" free"), std::string::npos) << wide.facts;
    EXPECT_EQ(wide.facts.size(), 100u);
    app::StatusTexts narrow = app::status_texts(panel, 30, 2);
    EXPECT_EQ(narrow.facts.substr(0, 8), "4.656G  ") << narrow.facts;
    EXPECT_EQ(narrow.facts.find("bytes"), std::string::npos) << "the exact size goes first";
    EXPECT_LE(narrow.facts.size(), 30u);
    app::StatusTexts one_row = app::status_texts(panel, 40, 1);
    EXPECT_EQ(one_row.name.substr(0, 19), "to-five -> five.bin");
    EXPECT_LE(one_row.name.size(), 40u);
    panel.setCursorByName("alpha");
    EXPECT_EQ(app::status_texts(panel, 100, 2).facts.substr(0, 11), "directory  ");
}

}  // namespace
