// The display is updated once per command and once for the first picture;
// a command that waits for a key shows what it drew before it waits.
#include <gtest/gtest.h>

#include "app/flush_before_wait.h"
#include "app/main_loop.h"
#include "screen/keyboard.h"
#include "tests/support/session_fixture.h"

namespace {

class DisplayUpdates : public testsupport::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        eval(kQuietHooks);
    }
    testsupport::SessionTree tree{{"a/", "b/", "c.txt", "d.txt"}};
};

TEST_F(DisplayUpdates, TheFirstPictureIsOneUpdate) {
    int before = backend.frames();
    start(tree.root(), tree.root());
    EXPECT_EQ(backend.frames() - before, 1);
}

TEST_F(DisplayUpdates, OneUpdatePerCommand) {
    eval("(global-set-key nil \"a\" '(progn (message \"one\") (next-line) (next-line) (other-window)"
         "  (window-print 2 0 0 \"title\") (redraw 1)))");
    start(tree.root(), tree.root());
    int before = backend.frames();
    app::run_key(*interpreter, state(), *keys, 'a');
    EXPECT_EQ(backend.frames() - before, 1);
    EXPECT_EQ(row(24).substr(0, 4), "one ");
}

// Records how many updates the display had when a key was waited for.
class WatchingKeys : public screen::KeySource {
public:
    explicit WatchingKeys(screen::MemoryBackend& display) : display_(display) {}
    int next_key(bool wait) override {
        if (!wait) return screen::kNoKey;
        frames_at_wait = display_.frames();
        row_at_wait = display_.row_text(24);
        return 'k';
    }
    int frames_at_wait = -1;
    std::string row_at_wait;

private:
    screen::MemoryBackend& display_;
};

TEST_F(DisplayUpdates, ACommandWaitingForAKeyShowsItsOutputFirst) {
    eval("(global-set-key nil \"a\" '(progn (message \"press a key\") (setq got (get-key))))");
    start(tree.root(), tree.root());
    WatchingKeys watching(backend);
    app::FlushBeforeWait keys_source(watching, backend);
    screen::set_key_source(&keys_source);
    int before = backend.frames();
    app::run_key(*interpreter, state(), *keys, 'a');
    screen::set_key_source(&backend);
    EXPECT_EQ(run("got"), "107");
    EXPECT_EQ(watching.frames_at_wait, before + 1) << "drawn before the wait";
    EXPECT_EQ(watching.row_at_wait.substr(0, 11), "press a key");
}

}  // namespace
