// Ctrl-G as the running program's interrupt: looked for only after a
// command has computed for a while without waiting for a key, not on every
// evaluation step, and without losing the other keys typed ahead.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>

#include "app/interrupt_watch.h"
#include "screen/keyboard.h"
#include "screen/keys.h"

namespace {

// The grace the documents promise (docs/wex.ini.md): Ctrl-G stops a
// command once it has run for a second. Written as the number itself, so
// that a change is a change of the document and of this test together.
constexpr std::int32_t kGraceMs = 1000;

std::int32_t fake_now = 0;
std::int32_t fake_clock() { return fake_now; }

class TypedAhead : public screen::KeySource {
public:
    int next_key(bool) override {
        if (keys.empty()) return screen::kNoKey;
        int key = keys.front();
        keys.pop_front();
        ++reads;
        return key;
    }
    std::deque<int> keys;
    int reads = 0;
};

class InterruptWatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        fake_now = 1000;
        screen::set_key_source(&source);
        watch.command_started();
    }
    void TearDown() override { screen::set_key_source(nullptr); }

    TypedAhead source;
    app::InterruptWatch watch{fake_clock};
};

TEST_F(InterruptWatchTest, CtrlGStopsOnlyAfterTheGraceAndOtherKeysStayInOrder) {
    source.keys = {'a', screen::K_CTRL_G, 'b'};
    fake_now += kGraceMs - 1;
    EXPECT_FALSE(watch.interrupt_requested());
    EXPECT_EQ(source.reads, 0) << "the keyboard is not read during the grace";

    fake_now += 1;
    EXPECT_TRUE(watch.interrupt_requested());
    EXPECT_EQ(screen::poll_key(), 'a');
    EXPECT_EQ(screen::read_key(), 'b');
    EXPECT_EQ(screen::poll_key(), screen::kNoKey);
}

TEST_F(InterruptWatchTest, OtherKeysAloneDoNotStopAndAreKept) {
    source.keys = {'x', 'y'};
    fake_now += kGraceMs + 5;
    EXPECT_FALSE(watch.interrupt_requested());
    EXPECT_EQ(screen::poll_key(), 'x');
    EXPECT_EQ(screen::poll_key(), 'y');
}

TEST_F(InterruptWatchTest, TheKeyboardIsLookedAtAtMostOncePerPollInterval) {
    fake_now += kGraceMs + 5;
    EXPECT_FALSE(watch.interrupt_requested());
    source.keys = {screen::K_CTRL_G};
    fake_now += app::kInterruptPollMs - 1;
    EXPECT_FALSE(watch.interrupt_requested()) << "too soon after the last look";
    fake_now += 1;
    EXPECT_TRUE(watch.interrupt_requested());
}

TEST_F(InterruptWatchTest, WaitingForAKeyStartsTheGraceAgain) {
    // A command that reads a key (get-key, read-line) owns the keys typed
    // for it: Ctrl-G meant for its input line is not an interrupt.
    fake_now += kGraceMs + 5;
    EXPECT_FALSE(watch.interrupt_requested());
    source.keys = {'q', screen::K_CTRL_G};
    EXPECT_EQ(screen::read_key(), 'q');
    fake_now += 100;
    EXPECT_FALSE(watch.interrupt_requested()) << "the wait is noticed here";
    fake_now += kGraceMs - 1;
    EXPECT_FALSE(watch.interrupt_requested());
    fake_now += 1;
    EXPECT_TRUE(watch.interrupt_requested());
}

TEST_F(InterruptWatchTest, ANewCommandStartsItsOwnGrace) {
    fake_now += kGraceMs * 3;
    watch.command_started();
    source.keys = {screen::K_CTRL_G};
    fake_now += kGraceMs / 2;
    EXPECT_FALSE(watch.interrupt_requested());
    EXPECT_EQ(screen::poll_key(), screen::K_CTRL_G);
}

}  // namespace
