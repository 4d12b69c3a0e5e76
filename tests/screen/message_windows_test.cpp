// The message channel's two window targets.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "lisp/message.h"
#include "screen/message_windows.h"
#include "tests/screen/screen_fixture.h"
#include "screen/window.h"
#include "screen/window_handle.h"

namespace screen {
namespace {

using testing::OpenScreen;
using testing::screen_text;

// Drives a MessageWindows target both directly and through lisp_message, and reads the results
// from the in-memory screen. The target writes to a message window or to the last row of a
// background window, and returns false when the one it needs is unset or unusable. Tests that go
// through lisp_message register a local target with set_message_target and must reset it to
// nullptr before that target goes out of scope.
TEST(MessageWindows, DeclinesWithoutItsWindows) {
    OpenScreen s(10, 4);
    MessageWindows target;
    EXPECT_FALSE(target.write_message_window("x"));
    EXPECT_FALSE(target.write_background_last_row("x"));
    // Its left column 3 lies beyond its right column 1, so the target gets a non-null pointer to a
    // window it cannot use.
    Window refused(3, 0, 1, 0, 7);
    target.set_message_window(&refused);
    target.set_background_window(&refused);
    EXPECT_FALSE(target.write_message_window("x"));
    EXPECT_FALSE(target.write_background_last_row("x"));
    EXPECT_EQ(s.backend.cells_written(), 0);
}

TEST(MessageWindows, MessageWindowTakesTextAsItIsAndScrolls) {
    OpenScreen s(10, 4);
    Window background(0, 0, 9, 3, 7);
    Window messages(0, 2, 9, 3, 7);
    win_set_wrap(messages.text(), true);
    background.show();
    messages.show();
    MessageWindows target;
    target.set_background_window(&background);
    target.set_message_window(&messages);
    lisp::set_message_target(&target);
    lisp::lisp_message(1, "one %d\n", 1);
    lisp::lisp_message(1, "two");
    EXPECT_EQ(s.dump(), screen_text({"          ", "          ", "one 1     ", "two       "}));
    // The first newline scrolls "one 1" away, the second scrolls "two" away, which leaves "three"
    // above an empty row.
    lisp::lisp_message(1, "\nthree\n");
    EXPECT_EQ(s.dump(), screen_text({"          ", "          ", "three     ", "          "}));
    lisp::set_message_target(nullptr);
}

TEST(MessageWindows, BackgroundLastRowIsClearedAndWritten) {
    OpenScreen s(10, 4);
    Window background(0, 0, 9, 3, 7);
    background.show();
    win_move(background.text(), 0, 3);
    win_puts(background.text(), "old text!!");
    // Leaves the cursor on row 1, to show that the message goes to the last row wherever the
    // cursor is.
    win_move(background.text(), 4, 1);
    MessageWindows target;
    target.set_background_window(&background);
    lisp::set_message_target(&target);
    lisp::lisp_message(1, "error %s\n", "x");
    lisp::set_message_target(nullptr);
    // Without the clearing, "t!!" of the old text would remain after "error x".
    EXPECT_EQ(s.backend.row_text(3), "error x   ");
    EXPECT_EQ(s.backend.row_text(1), "          ");
}

TEST(MessageWindows, MessagesOfALongCommandReachTheDisplayWhileItRuns) {
    OpenScreen s(10, 4);
    Window messages(0, 0, 9, 3, 7);
    win_set_wrap(messages.text(), true);
    messages.show();
    MessageWindows target;
    target.set_message_window(&messages);
    lisp::set_message_target(&target);
    {
        ScreenUpdate command;  // as the main loop runs a command
        int before = s.backend.flushes();
        lisp::lisp_message(1, "1/100 a\n");
        // Sleeps past the flush interval, so the next line is due for display at once.
        std::this_thread::sleep_for(std::chrono::milliseconds(kLiveFlushMs + 20));
        lisp::lisp_message(1, "2/100 b\n");
        int shown = s.backend.flushes();
        EXPECT_GT(shown, before) << "a line after the interval reaches the display";
        for (int i = 3; i <= 50; ++i) lisp::lisp_message(1, "%d/100 x\n", i);
        // Further lines wait for the interval: far fewer flushes than lines.
        EXPECT_LT(s.backend.flushes(), shown + 5);
    }
    lisp::set_message_target(nullptr);
}

}  // namespace
}  // namespace screen
