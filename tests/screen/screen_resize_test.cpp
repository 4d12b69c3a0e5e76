// The screen takes a new size; windows keep their places in the stack and
// are clipped at the new edges; a window gets a new rectangle in place.
// And what a shown window draws inside a long update reaches the display
// as it goes, a picture at most every kLiveFlushMs.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "screen/screen.h"
#include "screen/window.h"
#include "screen/window_handle.h"
#include "tests/screen/screen_fixture.h"

namespace screen {
namespace {

using testing::OpenScreen;

// Checks window geometry and drawing against the rows and frame counts the in-memory back end
// records. The tests draw through Window objects, change a size or a rectangle or batch some
// output, then compare what reached the back end; after a new size or rectangle they call
// scr_repaint before reading rows. The Window objects are declared after OpenScreen, so they are
// destroyed before its destructor closes the screen.
TEST(ScreenResize, WindowsAreClippedWhenItShrinksAndWholeWhenItGrows) {
    OpenScreen s(20, 6);
    Window background(0, 0, 19, 5, 7);
    background.show();
    Window dialog(10, 2, 17, 4, 0x1F);
    dialog.show();
    win_move(dialog.text(), 0, 1);
    win_puts(dialog.text(), "abcdefgh");

    ASSERT_TRUE(scr_resize(ScreenSize{14, 4}));
    scr_repaint();
    EXPECT_EQ(scr_columns(), 14);
    EXPECT_EQ(s.backend.size().columns, 14);
    // Window row 1 is screen row 2 + 1 = 3, the last of the four that remain. The dialog starts at
    // column 10 and columns 10 to 13 are left, so four of its eight letters show.
    EXPECT_EQ(s.backend.row_text(3), "          abcd") << "the dialog is cut at the new edge";
    EXPECT_EQ(dialog.text()->x2, 17) << "windows keep their rectangles";

    ASSERT_TRUE(scr_resize(ScreenSize{24, 8}));
    scr_repaint();
    EXPECT_EQ(s.backend.row_text(3), "          abcdefgh      ");
    EXPECT_EQ(s.backend.cell(10, 3).attr, 0x1F) << "the dialog stays on top";
    dialog.hide();
    EXPECT_EQ(s.backend.row_text(3), std::string(24, ' ')) << "hiding it shows what lies below";
    EXPECT_FALSE(scr_resize(ScreenSize{0, 8}));
    EXPECT_EQ(scr_columns(), 24);
}

TEST(WindowReshape, KeepsItsPlaceInTheStackAndWhatStillFits) {
    OpenScreen s(20, 6);
    Window below(0, 0, 9, 2, 7);
    Window above(4, 1, 12, 1, 0x1F);
    below.show();
    above.show();
    win_move(below.text(), 0, 1);
    win_puts(below.text(), "0123456789");
    win_move(below.text(), 9, 2);
    // The new rectangle has only rows 0 and 1, so the cursor left on row 2 has to come up to 1.
    // The digits 4 to 9 stay hidden under the other window, which covers columns 4 to 12.
    ASSERT_TRUE(below.reshape(0, 0, 15, 1));
    EXPECT_EQ(below.width(), 16);
    EXPECT_EQ(below.height(), 2);
    EXPECT_EQ(win_get_y(below.text()), 1) << "the cursor is clamped";
    scr_repaint();
    EXPECT_EQ(s.backend.row_text(1).substr(0, 16), "0123            ") << "still below the other window";
    EXPECT_FALSE(below.reshape(5, 0, 4, 0));
    EXPECT_EQ(below.width(), 16) << "a refused rectangle changes nothing";
}

TEST(LiveFlush, ALongUpdateIsShownAsItGoesAndAShortOneOnce) {
    OpenScreen s(20, 3);
    Window w(0, 0, 19, 2, 7);
    w.show();
    int frames = s.backend.frames();
    {
        ScreenUpdate command;
        for (int i = 0; i < 50; ++i) win_puts(w.text(), "x");
        EXPECT_EQ(s.backend.frames(), frames) << "a quick command is one picture";
        std::this_thread::sleep_for(std::chrono::milliseconds(kLiveFlushMs + 10));
        win_puts(w.text(), "progress");
        EXPECT_EQ(s.backend.frames(), frames + 1) << "output after kLiveFlushMs is shown at once";
        win_puts(w.text(), "more");
        EXPECT_EQ(s.backend.frames(), frames + 1) << "and then batched again";
    }
    // The second picture comes from leaving the scope, which shows the batched "more".
    EXPECT_EQ(s.backend.frames(), frames + 2);
}

int hook_calls = 0;
void count_frame() { ++hook_calls; }

TEST(FrameHook, RunsOncePerPictureBeforeItIsShown) {
    OpenScreen s(10, 2);
    Window w(0, 0, 9, 1, 7);
    w.show();
    hook_calls = 0;
    set_frame_hook(count_frame);
    {
        ScreenUpdate command;
        win_puts(w.text(), "a");
        win_puts(w.text(), "b");
    }
    scr_flush();
    set_frame_hook(nullptr);
    // Both writes share the one call made when the scope ends; scr_flush accounts for the second.
    EXPECT_EQ(hook_calls, 2);
}

}  // namespace
}  // namespace screen
