// The main loop driven by keys: bindings and re-bindings, prefix keys,
// kill-wex, keys typed during a command, unbound keys, the fresh message
// row, and the collector between commands.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <initializer_list>
#include <vector>

#include "app/key_map.h"
#include "app/main_loop.h"
#include "lisp/limalloc.h"
#include "screen/keyboard.h"
#include "screen/keys.h"
#include "tests/support/session_fixture.h"

namespace {

// Keys as a person types them: each burst is one key press, waited for,
// followed by the keys typed while its command ran.
class Typist : public screen::KeySource {
public:
    explicit Typist(std::initializer_list<std::vector<int>> bursts) : bursts_(bursts) {}
    int next_key(bool wait) override {
        if (!ahead_.empty()) {
            int key = ahead_.front();
            ahead_.pop_front();
            return key;
        }
        if (!wait || bursts_.empty()) return screen::kNoKey;
        std::vector<int> burst = bursts_.front();
        bursts_.pop_front();
        ahead_.assign(burst.begin() + 1, burst.end());
        return burst.front();
    }
    // A wait with a time limit takes the next burst as a wait does; a
    // burst of kTimedOut alone is a pause longer than the limit.
    int next_key_within(int) override {
        if (ahead_.empty() && !bursts_.empty() && bursts_.front() == std::vector<int>{screen::kTimedOut}) {
            bursts_.pop_front();
            return screen::kTimedOut;
        }
        return next_key(true);
    }
    bool done() const { return bursts_.empty() && ahead_.empty(); }

private:
    std::deque<std::vector<int>> bursts_;
    std::deque<int> ahead_;
};

class MainLoop : public testsupport::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        eval(kQuietHooks);
        eval("(setq log nil)"
             "(defun note (x) (setq log (cons x log)))");
    }
    // Starts the session, types the bursts, runs the loop to its end.
    void type(std::initializer_list<std::vector<int>> bursts) {
        if (!session) start(tree.root(), tree.root());
        Typist typist(bursts);
        screen::set_key_source(&typist);
        session->run();
        screen::set_key_source(&backend);
        EXPECT_TRUE(typist.done());
    }
    std::string log() { return run("(reverse log)"); }

    testsupport::SessionTree tree{{"a.txt"}};
};

constexpr int kA = 'a', kB = 'b', kQ = 'q', kX = 'x', kY = 'y';

TEST_F(MainLoop, KeysRunTheirBindingsAndUnboundKeysNothing) {
    eval("(global-set-key nil \"a\" '(note 'a))"
         "(global-set-key nil K_F1 '(note 'f1))");
    type({{kA}, {screen::K_F1}, {kB}, {screen::K_F12}, {kA}});
    EXPECT_EQ(log(), "(a f1 a)");
    EXPECT_EQ(messages(), "");
}

TEST_F(MainLoop, ABindingMadeAgainReplacesTheExpressionInPlace) {
    EXPECT_EQ(run("(global-set-key nil \"a\" '(note 1))"), "(note 1)");
    eval("(global-set-key nil \"b\" '(note 'b))");
    eval("(global-set-key nil 97 '(note 2))");  // 97 is "a"
    ASSERT_EQ(keys->size(), 2u);
    EXPECT_EQ(keys->head()->key, kA) << "first binding order is kept";
    EXPECT_EQ(keys->head()->next->key, kB);
    type({{kA}, {kB}});
    EXPECT_EQ(log(), "(2 b)");
}

// Nodes are registered blocks: a new binding counts one, a re-binding none.
TEST_F(MainLoop, NodesAreCountedAsRegisteredBlocks) {
    lisp::Cell* expression = eval("'(note 1)");
    long before = interpreter->texts().limalloc_stats().count;
    ASSERT_TRUE(keys->bind(0, kA, expression));
    EXPECT_EQ(interpreter->texts().limalloc_stats().count, before + 1);
    ASSERT_TRUE(keys->bind(0, kA, expression));
    ASSERT_TRUE(keys->bind(kA, kA, expression));  // another prefix: another node
    EXPECT_EQ(interpreter->texts().limalloc_stats().count, before + 2);
    keys.reset();
    state().key_map = nullptr;
    EXPECT_EQ(interpreter->texts().limalloc_stats().count, before);
}

TEST_F(MainLoop, APrefixAppliesToTheNextKeyOnly) {
    eval("(global-set-key nil K_ESC '(set-prefix K_ESC))"
         "(global-set-key K_ESC \"x\" '(note 'esc-x))"
         "(global-set-key nil \"x\" '(note 'x))");
    type({{kX}, {screen::K_ESC}, {kX}, {kX}, {screen::K_ESC}, {kY}, {kX}});
    EXPECT_EQ(log(), "(x esc-x x x)");
    EXPECT_EQ(state().current_prefix, 0);
}

// A pending prefix shows in the message area while wex waits for the next
// key, and lapses when none comes within a second: the key after the pause
// is a plain key again, and the note is gone.
TEST_F(MainLoop, APendingPrefixShowsAndLapses) {
    eval("(setq message-area-height 2)"
         "(global-set-key nil K_ESC '(set-prefix K_ESC))"
         "(global-set-key K_ESC \"x\" '(note 'esc-x))"
         "(global-set-key nil \"x\" '(note 'x))");
    start(tree.root(), tree.root());
    // Esc, then nothing within the limit, then x.
    struct Watching : screen::KeySource {
        explicit Watching(screen::MemoryBackend& b) : backend(b) {}
        int next_key(bool wait) override { return wait ? take() : screen::kNoKey; }
        int next_key_within(int milliseconds) override {
            limit = milliseconds;
            shown = backend.row_text(23).substr(0, 8) + "|" + backend.row_text(24).substr(0, 8);
            return take();
        }
        int take() {
            if (keys.empty()) return screen::kNoKey;
            int key = keys.front();
            keys.pop_front();
            return key;
        }
        screen::MemoryBackend& backend;
        std::deque<int> keys{screen::K_ESC, screen::kTimedOut, kX};
        int limit = 0;
        std::string shown;
    } watching(backend);
    screen::set_key_source(&watching);
    session->run();
    screen::set_key_source(&backend);
    EXPECT_EQ(watching.limit, app::kPrefixLapseMs);
    EXPECT_EQ(watching.shown, "Esc-    |        ");
    EXPECT_EQ(log(), "(x)") << "the prefix lapsed: x is a plain key";
    EXPECT_EQ(row(23).substr(0, 8) + row(24).substr(0, 8), std::string(16, ' ')) << "the note went with it";
}

TEST_F(MainLoop, KillWexEndsTheLoopAfterItsCommand) {
    eval("(global-set-key nil \"q\" '(progn (kill-wex) (note 'finished)))"
         "(global-set-key nil \"a\" '(note 'a))");
    start(tree.root(), tree.root());
    Typist typist({{kA}, {kQ}, {kA}});
    screen::set_key_source(&typist);
    session->run();
    EXPECT_EQ(log(), "(a finished)");
    EXPECT_TRUE(state().quit);
    EXPECT_EQ(typist.next_key(true), kA) << "the key after q is never read";
}

// Keys typed while a command runs are the next commands, as in any
// terminal program (five Downs in one burst move five rows).
TEST_F(MainLoop, KeysTypedDuringACommandAreKept) {
    eval("(global-set-key nil \"a\" '(note 'a))"
         "(global-set-key nil \"b\" '(note 'b))");
    type({{kA, kB, kB}, {kB, kA}});
    EXPECT_EQ(log(), "(a b b b a)");
}

// Only after a command that ran long are the keys typed meanwhile dropped,
// so that a key held down does not go on and on.
TEST_F(MainLoop, KeysTypedDuringALongCommandAreDropped) {
    eval("(global-set-key nil \"s\" '(progn (system \"sleep 0.6\") (note 's)))"
         "(global-set-key nil \"b\" '(note 'b))");
    type({{'s', kB, kB}, {kB}});
    EXPECT_EQ(log(), "(s b)");
}

// Types each key once the display shows what the previous one did, as a
// person (or a script) reacting to the screen does.
class ReactingTypist : public screen::KeySource {
public:
    ReactingTypist(screen::MemoryBackend& display, std::initializer_list<int> keys)
        : display_(display), keys_(keys) {}
    int next_key(bool) override {
        if (keys_.empty() || display_.frames() == frames_when_typed_) return screen::kNoKey;
        frames_when_typed_ = display_.frames();
        int key = keys_.front();
        keys_.pop_front();
        return key;
    }

private:
    screen::MemoryBackend& display_;
    std::deque<int> keys_;
    int frames_when_typed_ = -1;
};

TEST_F(MainLoop, AKeyTypedAfterTheCommandsPictureShowsIsKept) {
    eval("(global-set-key nil \"a\" '(progn (note 'a) (message \"a\")))"
         "(global-set-key nil \"b\" '(progn (note 'b) (message \"b\")))"
         "(global-set-key nil \"q\" '(progn (note 'q) (kill-wex)))");
    start(tree.root(), tree.root());
    ReactingTypist typist(backend, {kA, kB, kQ});
    screen::set_key_source(&typist);
    session->run();
    screen::set_key_source(&backend);
    EXPECT_EQ(log(), "(a b q)");
    EXPECT_TRUE(state().quit);
}

TEST_F(MainLoop, GetKeyInsideACommandReadsTheNextKey) {
    eval("(global-set-key nil \"a\" '(note (get-key)))");
    eval("(global-set-key nil \"b\" '(note 'b))");
    type({{kA, kY, kB}, {kB}});
    EXPECT_EQ(log(), "(121 b b)") << "get-key takes a typed-ahead key; the rest are the next commands";
}

TEST_F(MainLoop, EachCommandStartsOnAFreshMessageRow) {
    eval("(setq message-area-height 2)"
         "(global-set-key nil \"a\" '(message \"abc\"))"
         "(global-set-key nil \"b\" '(message \"def\"))"
         "(global-set-key nil \"c\" nil)");
    type({{kA}});
    EXPECT_EQ(row(23).substr(0, 4), "abc ");
    EXPECT_EQ(row(24).substr(0, 4), "    ");
    type({{kB}});
    EXPECT_EQ(row(23).substr(0, 4), "abc ");
    EXPECT_EQ(row(24).substr(0, 4), "def ");
    // A key that writes nothing scrolls the old text away (a bound key and
    // an unbound one alike): the row is started before the command runs.
    type({{'c'}});
    EXPECT_EQ(row(23).substr(0, 4), "def ");
    EXPECT_EQ(row(24).substr(0, 4), "    ");
    type({{'z'}});
    EXPECT_EQ(row(23).substr(0, 4), "def ");
}

TEST_F(MainLoop, TheCollectorRunsBetweenCommandsAndKeepsBindings) {
    // The bound expression exists nowhere but in the key map.
    eval("(global-set-key nil \"a\" (list 'note (list 'quote (list 1 2 3))))"
         "(global-set-key nil \"g\" '(gc))");
    start(tree.root(), tree.root());
    messages();
    type({{'g'}});
    EXPECT_EQ(messages(), "Garbage collecting ...done.\n") << "a collection (gc) asked for is noted";
    type({{kA}});
    EXPECT_EQ(log(), "((1 2 3))");
}

// A collection that is merely due says nothing, so that what the command
// said (a copy's summary) stays in view.
TEST_F(MainLoop, ACollectionThatIsDueSaysNothing) {
    eval("(global-set-key nil \"a\" '(message \"Copy: 1 done\"))");
    start(tree.root(), tree.root());
    messages();
    interpreter->pool().collect_pending = true;
    type({{kA}});
    EXPECT_EQ(messages(), "Copy: 1 done");
    EXPECT_FALSE(interpreter->pool().collect_pending) << "it ran";
}

TEST_F(MainLoop, TheEndOfTheInputEndsTheLoop) {
    eval("(global-set-key nil \"a\" '(note 'a))");
    type({{kA}});
    EXPECT_FALSE(state().quit);
    EXPECT_EQ(log(), "(a)");
}

TEST_F(MainLoop, BadKeyArgumentsAreReported) {
    EXPECT_EQ(run("(global-set-key nil '(1) '(note 1))"), "nil");
    EXPECT_EQ(messages(), "global-set-key: the key must be an integer or a string\n");
    EXPECT_EQ(keys->size(), 0u);
    // A string key is its first byte; nil as a prefix means none.
    EXPECT_EQ(run("(global-set-key nil \"qrs\" '(kill-wex)) (global-set-key 0 \"\" '(note 0))"), "(note 0)");
    EXPECT_NE(keys->find(0, kQ), nullptr);
    EXPECT_NE(keys->find(0, 0), nullptr);
}

TEST_F(MainLoop, ShellQuestions) {
    state().exe_directory = "/opt/wex/";
    EXPECT_EQ(run("(list (get-version) (get-exe-path))"),
              "(\"wex.exe  build #322 (Tue Mar  5 16:55:37 UTC 1996)\" \"/opt/wex/\")");
    EXPECT_EQ(run("(list (set-prefix 5) (kill-wex))"), "(nil nil)");
    EXPECT_EQ(state().current_prefix, 5);
    EXPECT_TRUE(state().quit);
}

}  // namespace
