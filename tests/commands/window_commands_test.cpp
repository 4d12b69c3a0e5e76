// What the window commands do to the screen: numbering of script windows,
// printing, wrap, attributes, clearing, deleting, reading a line, messages.
#include <gtest/gtest.h>

#include <string>

#include "screen/keys.h"
#include "screen/window.h"
#include "tests/support/session_fixture.h"

namespace {

// Keeps the start of the session out of SetUp, so a test can run commands while no screen exists
// yet. The hooks are evaluated first in either case.
class WindowCommands : public testsupport::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        eval(kQuietHooks);
    }
    // Reading the messages here also empties them, so a later check sees just what its own
    // commands reported.
    void start_session() {
        start(tree.root(), tree.root());
        messages();
    }
    testsupport::SessionTree tree{{"a.txt"}};
};

// A started session holds handles 0 to 3 itself, which leaves 4 to 19 for scripts: sixteen
// windows, and the next request gets nil and a message. Once 7 is deleted it is the one free
// handle, so the next window takes it.
TEST_F(WindowCommands, NumbersFromFourUpToNineteenThenTheLowestFreed) {
    start_session();
    EXPECT_EQ(run("(new-window 0 0 4 2 7)"), "4");
    for (int n = 5; n < 20; ++n) EXPECT_EQ(run("(new-window 0 0 4 2 7)"), std::to_string(n));
    EXPECT_EQ(run("(new-window 0 0 4 2 7)"), "nil");
    EXPECT_EQ(messages(), "new-window: too many windows\n");
    run("(delete-window 7)");
    EXPECT_EQ(run("(new-window 0 0 4 2 7)"), "7");
}

// Handles given out before the start are not reserved. The script gets 0 and 1, yet afterwards 0
// to 3 all have windows and the next new one is 4.
TEST_F(WindowCommands, WindowsMadeByTheInitFileGiveWayToTheProgramsOwn) {
    // The screen is not open yet: the entries get handles without windows.
    EXPECT_EQ(run("(list (new-window 0 0 4 2 7) (new-window 0 0 4 2 7))"), "(0 1)");
    EXPECT_EQ(run("(window-print 0 0 0 \"x\")"), "nil");
    // No key is queued here, so the nil has to come from the missing window and not from an
    // answer.
    EXPECT_EQ(run("(read-line 1 0 0 10)"), "nil");
    start_session();
    for (int n = 0; n < 4; ++n) EXPECT_NE(window(n), nullptr) << n;
    EXPECT_EQ(run("(new-window 0 0 4 2 7)"), "4");
}

// The arguments are column, row, width, height and attribute. Refused are a width of 0, a width of
// 2000, and a column of 2147483647, where adding the width of 9 would overflow an int. Each still
// uses up a handle, and commands on such a handle answer nil.
TEST_F(WindowCommands, RefusedRectanglesStillTakeAnEntry) {
    start_session();
    EXPECT_EQ(run("(list (new-window 0 0 0 5 7) (new-window 0 0 2000 5 7) (new-window 2147483647 0 9 9 7))"),
              "(4 5 6)");
    EXPECT_EQ(window(4), nullptr);
    EXPECT_EQ(run("(list (window-print 4 0 0 \"x\") (window-clear 5) (window-redraw 6) (read-line 4 0 0 9))"),
              "(nil nil nil nil)");
    // An entry without a window can be deleted too, and its handle is then given out again.
    EXPECT_EQ(run("(delete-window 4) (new-window 0 0 3 3 7)"), "4");
    EXPECT_NE(window(4), nullptr);
}

// Coordinates count from the window's corner: column 2, row 1 in a window at 10, 5 is screen
// column 12, row 6. With nil for either coordinate the other is ignored and text goes on at the
// cursor.
TEST_F(WindowCommands, PrintMovesOnlyWhenBothCoordinatesAreGiven) {
    start_session();
    run("(new-window 10 5 20 4 7)");
    EXPECT_EQ(run("(window-print 4 2 1 \"hello\")"), "\"hello\"");
    EXPECT_EQ(row(6).substr(10, 20), "  hello             ");
    run("(window-print 4 nil 0 \"-more\")");
    EXPECT_EQ(row(6).substr(10, 20), "  hello-more        ");
    run("(window-print 4 0 2 \"a\\nb\")");
    EXPECT_EQ(row(7).substr(10, 3), "a  ");
    EXPECT_EQ(row(8).substr(10, 3), "b  ");
    // The message area prints at its own cursor.
    run("(window-print 3 nil nil \"100% done\")");
    EXPECT_EQ(row(24).substr(0, 10), "100% done ");
}

TEST_F(WindowCommands, WrapIsOnForAnyFlagButNil) {
    start_session();
    run("(new-window 0 10 5 3 7)");
    run("(window-print 4 0 0 \"abcdefgh\")");
    EXPECT_EQ(row(10).substr(0, 5), "abcde");
    EXPECT_EQ(row(11).substr(0, 5), "     ");
    // The flag 0 is not nil, so it turns wrapping on: in five columns "abcdefgh" becomes "abcde"
    // and "fgh".
    run("(window-wrap 4 0) (window-print 4 0 1 \"abcdefgh\")");
    EXPECT_EQ(row(11).substr(0, 5), "abcde");
    EXPECT_EQ(row(12).substr(0, 5), "fgh  ");
    // Without the clear, "fgh" from the wrapped print would still stand on row 12 and hide whether
    // wrapping is off.
    run("(window-clear 4) (window-wrap 4 nil) (window-print 4 0 1 \"abcdefgh\")");
    EXPECT_EQ(row(12).substr(0, 5), "     ");
}

// Cells already printed keep attribute 7. Clearing fills the whole window with the current
// attribute, down to its last cell at column 5, row 11.
TEST_F(WindowCommands, AttributeAppliesToLaterOutputAndClearing) {
    start_session();
    run("(new-window 0 10 6 2 7) (window-print 4 0 0 \"ab\")");
    run("(window-set-attribute 4 30) (window-print 4 nil nil \"cd\")");
    EXPECT_EQ(backend.cell(1, 10).attr, 7);
    EXPECT_EQ(backend.cell(2, 10).attr, 30);
    EXPECT_EQ(backend.cell(3, 10).ch, 'd');
    run("(window-clear 4)");
    EXPECT_EQ(backend.cell(1, 10).ch, ' ');
    EXPECT_EQ(backend.cell(1, 10).attr, 30);
    EXPECT_EQ(backend.cell(5, 11).attr, 30);
}

TEST_F(WindowCommands, DeletingPutsBackWhatWasBeneath) {
    start_session();
    std::string before = backend.dump();
    run("(new-window 5 1 30 6 30) (window-print 4 0 0 \"over the panels\")");
    EXPECT_NE(backend.dump(), before);
    run("(window-redraw 4)");
    EXPECT_EQ(row(1).substr(5, 15), "over the panels");
    run("(delete-window 4)");
    EXPECT_EQ(backend.dump(), before);
}

struct ReadLineCase {
    const char* call;
    const char* keys;
    const char* value;
};

// Each case must use up its keys, since one left over would be read by the next case. The fifth
// starts with "xy" and the cursor at 1, so Z lands between the two letters.
TEST_F(WindowCommands, ReadLineAnswersTheTextOnEnterAndNilOnEscape) {
    const ReadLineCase cases[] = {
        {"(read-line 3 0 0 20)", "\r", "\"\""},
        {"(read-line 3 0 0 20)", "\x1b", "nil"},
        {"(read-line 3 0 0 20)", "\x07", "nil"},
        {"(read-line 3 0 0 20)", "abc\r", "\"abc\""},
        {"(read-line 3 0 0 20 \"xy\" 1)", "Z\r", "\"xZy\""},
        {"(read-line 3 0 0 20 'not-a-string)", "q\r", "\"q\""},
        {"(read-line 3 0 0 20)", "abc", "nil"},  // the input ends first
    };
    start_session();
    for (const ReadLineCase& c : cases) {
        backend.push_text(c.keys);
        EXPECT_EQ(run(c.call), c.value) << c.call << " keys " << c.keys;
        EXPECT_EQ(backend.pending_keys(), 0u) << c.call;
    }
}

// The field starts at window column 2 with a marker cell, so the typed text begins one column
// further on, at 3.
TEST_F(WindowCommands, ReadLineFieldUsesTheAttribute) {
    start_session();
    run("(new-window 0 10 30 3 7)");
    backend.push_text("hi\r");
    EXPECT_EQ(run("(read-line 4 2 1 8 nil 0 30)"), "\"hi\"");
    EXPECT_EQ(row(11).substr(3, 2), "hi");
    EXPECT_EQ(backend.cell(3, 11).attr, 30);
    EXPECT_EQ(backend.cell(2, 11).attr, 7);  // the marker column keeps the window's own
}

TEST_F(WindowCommands, MessageShowsPercentSignsAndJoinsLikeConcat) {
    start_session();
    EXPECT_EQ(run("(message \"a\" 12 \" 100%d\")"), "\"a12 100%d\"");
    EXPECT_EQ(row(24).substr(0, 10), "a12 100%d ");
    EXPECT_EQ(messages(), "a12 100%d");
    // *quiet-error* silences message as it silences every message.
    run("(setq *quiet-error* t)");
    // Silencing affects what is shown, while the joined text is still the command's value.
    EXPECT_EQ(run("(message \"hidden\")"), "\"hidden\"");
    EXPECT_EQ(messages(), "");
}

TEST_F(WindowCommands, MessageBeforeAnyWindowGoesThroughTheChannel) {
    EXPECT_EQ(run("(message \"early \" 1)"), "\"early 1\"");
    EXPECT_EQ(messages(), "early 1");
}

}  // namespace
