// The process built-ins: environment, system, spawn modes, redirect, and
// the terminal hand-off around programs that take the terminal.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/builtins/files/tree_lisp_test.h"
#include "util/terminal_handoff.h"

namespace filetests {
namespace {

using testsupport::FixtureTree;

// The putenv rows change the environment of the test process itself, which outlives a single test,
// so both names are removed here. Otherwise a later row would start with values left by an earlier
// one.
class ProcessTable : public TreeCaseTest {
protected:
    void TearDown() override {
        unsetenv("WEX_TEST_X");
        unsetenv("WEX_TEST_J");
        TreeCaseTest::TearDown();
    }
};

TEST_P(ProcessTable, ValueAndMessage) {
    check_case();
}

// Statuses above 128 are 128 plus the signal: TERM is 15 and gives 143, KILL is 9 and gives 137.
// 127 is the shell's own status for a command it cannot find. Mode 256 has a zero low byte and so
// waits like P_WAIT. In the redirect rows the programs' output reaches the window when the form
// ends: the message of remove comes before "a" although "echo a" ran first, and a nested redirect
// shows "inner" before "outer1". A NUL byte is shown as "?".
const Case kProcessCases[] = {
    // Environment.
    {"(getenv 5)", "nil", "(getenv <string>)\n"},
    {"(getenv \"WEX_SURELY_NOT_SET\")", "nil", ""},
    {"(putenv 5)", "nil", "(putenv \"name=value\")\n"},
    {"(putenv \"WEX_TEST_X\")", "nil", "(putenv \"name=value\")\n"},
    {"(putenv \"=value\")", "nil", ""},
    {"(list (putenv \"WEX_TEST_X=1\") (getenv \"WEX_TEST_X\"))", "(\"WEX_TEST_X=1\" \"1\")", ""},
    // Values and command lines are converted both ways.
    {"(progn (putenv \"WEX_TEST_J=日本語\") (list (getenv \"WEX_TEST_J\") (system \"test \\\"$WEX_TEST_J\\\" = 日本語\")))",
     "(\"日本語\" 0)", ""},

    // system: the joined arguments through /bin/sh, the exit status back.
    {"(system \"exit 3\")", "3", ""},
    {"(system \"exit\" \" \" 7)", "7", ""},
    {"(system 'exit \" \" \"4\" '(left out) nil)", "4", ""},
    {"(system \"kill -TERM $$\")", "143", ""},
    {"(system)", "0", ""},
    {"(system \"wex-no-such-program 2>/dev/null\")", "127", ""},
    {"(system \"test -f '{T}/日本語の名前.txt'\")", "0", ""},

    // spawn: argument checks.
    {"(spawn P_WAIT nil)", "nil", "spawn: invalid parameter.\n"},
    {"(spawn P_WAIT \"sh\")", "nil", "spawn: invalid parameter.\n"},
    {"(spawn P_WAIT '(\"sh\" 5))", "nil", "spawn: invalid parameter.\n"},
    {"(spawn P_WAIT '(\"sh\" . \"-c\"))", "nil", "spawn: invalid parameter.\n"},
    // Waiting: the exit status; flags above the mode byte are ignored; nil is P_WAIT.
    {"(spawn P_WAIT '(\"sh\" \"-c\" \"exit 5\"))", "5", ""},
    {"(spawn 256 '(\"sh\" \"-c\" \"exit 6\"))", "6", ""},
    {"(spawn nil '(\"sh\" \"-c\" \"kill -KILL $$\"))", "137", ""},
    {"(spawn P_WAIT '(\"test\" \"-f\" \"{T}/{bad}\"))", "0", ""},
    // A program that cannot be started is named.
    {"(spawn P_WAIT '(\"wex-no-such-program\" \"x\"))", "nil", "wex-no-such-program: No such file or directory\n"},
    {"(spawn P_NOWAIT '(\"wex-no-such-program\"))", "nil", "wex-no-such-program: No such file or directory\n"},
    {"(spawn P_DETACH '(\"wex-no-such-program\"))", "nil", "wex-no-such-program: No such file or directory\n"},
    {"(spawn P_WAIT '(\"/etc\"))", "nil", "/etc: Permission denied\n"},
    {"(spawn P_DEBUG '(\"true\"))", "nil", "true: Invalid argument\n"},
    {"(spawn 7 '(\"true\"))", "nil", "true: Invalid argument\n"},

    // redirect: output and error of the programs the form runs, in order,
    // in the message window; messages of the channel go there directly.
    {"(redirect 5)", "5", ""},
    {"(redirect (system \"echo out; echo err >&2; exit 2\"))", "2", "out\nerr\n"},
    {"(redirect (spawn P_WAIT '(\"ls\" \"{T}/sub\")))", "0", "inner\nlocked\n"},
    {"(redirect (system \"printf '日本語\\\\n'\"))", "0", "日本語\n"},
    {"(redirect (system \"printf 'a\\\\0b'\"))", "0", "a?b"},
    {"(redirect (progn (system \"echo a\") (remove \"{T}/missing\") (system \"echo b\")))", "0",
     "{T}/missing: No such file or directory\na\nb\n"},
    {"(redirect (progn (system \"echo outer1\") (redirect (system \"echo inner\")) (system \"echo outer2\")))", "0",
     "inner\nouter1\nouter2\n"},
};

INSTANTIATE_TEST_SUITE_P(Processes, ProcessTable, ::testing::ValuesIn(kProcessCases));

// Ends the test program if a call hangs, instead of the whole test run.
class HangGuard {
public:
    // SIGALRM is left at its default action, which ends the process. A process has just one alarm,
    // so guards must not be nested: the inner destructor would cancel the outer one too.
    explicit HangGuard(unsigned seconds) { alarm(seconds); }
    ~HangGuard() { alarm(0); }
};

using ProcessBuiltins = TreeLispTest;

TEST_F(ProcessBuiltins, RedirectOfMoreThanAMegabyteNeitherBlocksNorLosesOutput) {
    HangGuard guard(60);
    // 70000 lines of 17 bytes are 1190000 bytes, far more than a pipe holds. A redirect that
    // waited for the program before reading its output would block here until the guard fires.
    EXPECT_EQ(run("(redirect (system \"yes 0123456789abcdef | head -n 70000\"))"), "0");
    std::string shown = messages();
    std::string all;
    for (int i = 0; i < 70000; ++i) all += "0123456789abcdef\n";
    ASSERT_EQ(shown.size(), all.size());
    EXPECT_TRUE(shown == all);  // not EXPECT_EQ: a failure would print a megabyte
}

TEST_F(ProcessBuiltins, RedirectGivesBackTheStandardDescriptors) {
    // The inode numbers tell which files descriptors 1 and 2 refer to. They are taken on both
    // sides of the call, because redirect points the descriptors elsewhere while the form runs.
    struct stat before_out {}, before_err {}, after_out {}, after_err {};
    ASSERT_EQ(fstat(1, &before_out), 0);
    ASSERT_EQ(fstat(2, &before_err), 0);
    EXPECT_EQ(run("(redirect (system \"echo x\"))"), "0");
    ASSERT_EQ(fstat(1, &after_out), 0);
    ASSERT_EQ(fstat(2, &after_err), 0);
    EXPECT_EQ(before_out.st_ino, after_out.st_ino);
    EXPECT_EQ(before_err.st_ino, after_err.st_ino);
    EXPECT_EQ(messages(), "x\n");
}

// A program run under redirect cannot be typed to, so it reads nothing
// rather than waiting for keys.
TEST_F(ProcessBuiltins, ProgramsUnderRedirectReadNoInput) {
    // The write end stays open and unused, so a read from this pipe would block and never see end
    // of file. If cat inherited it as input, the call would hang; "done" appears only when cat
    // finds its input at an end.
    int never_written[2];
    ASSERT_EQ(pipe(never_written), 0);
    int saved_input = dup(0);
    dup2(never_written[0], 0);
    {
        HangGuard guard(20);
        EXPECT_EQ(run("(redirect (system \"cat; echo done\"))"), "0");
    }
    // Standard input is put back before the copies are closed and before the last check, so later
    // tests get the original one.
    dup2(saved_input, 0);
    for (int fd : {saved_input, never_written[0], never_written[1]}) close(fd);
    EXPECT_EQ(messages(), "done\n");
}

// A message target without a message window, as before the screen exists.
class NoMessageWindow : public lisp::MessageTarget {
public:
    // False is the answer that makes redirect report an error instead of evaluating its form.
    bool write_message_window(const char*) override { return false; }
    // The bar closes each text, so the expected string also proves that exactly one message was
    // written.
    bool write_background_last_row(const char* text) override {
        rows += text;
        rows += '|';
        return true;
    }
    std::string rows;
};

TEST_F(ProcessBuiltins, RedirectWithoutMessageWindowReportsAndRunsNothing) {
    NoMessageWindow target;
    // The target lives on this test's stack. The fixture's own target has to be set again before
    // the function ends, or the interpreter would keep a dangling pointer.
    lisp::set_message_target(&target);
    EXPECT_EQ(run_in_tree("(redirect (system \"touch '{T}/ran'\"))"), "nil");
    lisp::set_message_target(&captured);
    EXPECT_EQ(testsupport::utf8(target.rows), "redirect: メッセージウィンドウがありません|");
    EXPECT_FALSE(testsupport::exists_no_follow(tree.path("ran")));
}

// Records the hand-off of the terminal and checks that the program ran
// in between: it creates a marker file.
class RecordingHandoff : public util::TerminalHandoff {
public:
    explicit RecordingHandoff(std::string marker) : marker_(std::move(marker)) {}
    // The suffixes appear only when the order is wrong. The marker must not exist yet on leaving
    // and must exist on entering, so a plain "leave enter " means that the program ran between the
    // two calls.
    void leave() override { events += testsupport::exists_no_follow(marker_) ? "leave(after) " : "leave "; }
    void enter() override { events += testsupport::exists_no_follow(marker_) ? "enter " : "enter(before) "; }
    std::string events;

private:
    std::string marker_;
};

struct HandoffCase {
    const char* expression;
    const char* events;
};

// Googletest finds this by argument-dependent lookup and prints the expression for a failing row,
// where it would otherwise dump the bytes of the struct.
void PrintTo(const HandoffCase& c, std::ostream* out) { *out << c.expression; }

class HandoffTable : public TreeLispTest, public ::testing::WithParamInterface<HandoffCase> {};

TEST_P(HandoffTable, TerminalIsHandedOverAroundWaitedPrograms) {
    RecordingHandoff handoff(tree.path("marker"));
    // app_state holds a bare pointer to a local object, so it is reset before the object goes
    // away. The checks come after the reset.
    app_state.terminal_handoff = &handoff;
    run_in_tree(GetParam().expression);
    app_state.terminal_handoff = nullptr;
    EXPECT_EQ(handoff.events, GetParam().events);
    EXPECT_EQ(messages(), "");
}

// Only programs that are waited for and keep the terminal cause a hand-off. Those started
// alongside cause none, and neither does a waited one under redirect, whose output goes to the
// message window.
const HandoffCase kHandoffCases[] = {
    {"(system \"touch '{T}/marker'\")", "leave enter "},
    {"(spawn P_WAIT '(\"touch\" \"{T}/marker\"))", "leave enter "},
    {"(spawn P_FULLSCREEN '(\"touch\" \"{T}/marker\"))", "leave enter "},
    {"(spawn P_NOWAIT '(\"true\"))", ""},
    {"(spawn P_DETACH '(\"true\"))", ""},
    {"(redirect (system \"touch '{T}/marker'\"))", ""},
};

INSTANTIATE_TEST_SUITE_P(Processes, HandoffTable, ::testing::ValuesIn(kHandoffCases));

TEST_F(ProcessBuiltins, OverlayLeavesTheTerminalAndReplacesTheProcess) {
    class AnnouncingHandoff : public util::TerminalHandoff {
    public:
        // Written straight to the descriptor, since text still in a stream buffer would be lost
        // when the process image is replaced.
        void leave() override { [[maybe_unused]] ssize_t n = write(2, "left\n", 5); }
        void enter() override { [[maybe_unused]] ssize_t n = write(2, "entered\n", 8); }
    };
    // The statement runs in a child process, so the test program itself survives the overlay.
    // Status 7 comes from the shell that took the child's place; 99 would mean that spawn had
    // returned. The pattern covers the whole error output and so also excludes "entered".
    EXPECT_EXIT(
        {
            AnnouncingHandoff handoff;
            app_state.terminal_handoff = &handoff;
            run("(spawn P_OVERLAY '(\"sh\" \"-c\" \"echo replaced >&2; exit 7\"))");
            std::_Exit(99);  // not reached when the process was replaced
        },
        ::testing::ExitedWithCode(7), "^left\nreplaced\n$");
}

TEST_F(ProcessBuiltins, OverlayOfAMissingProgramTakesTheTerminalBack) {
    RecordingHandoff handoff(tree.path("marker"));
    app_state.terminal_handoff = &handoff;
    EXPECT_EQ(run("(spawn P_OVERLAY '(\"wex-no-such-program\"))"), "nil");
    app_state.terminal_handoff = nullptr;
    // No program ran and no marker was made, so "enter(before)" is the right event here: the
    // terminal is taken back after the failed start.
    EXPECT_EQ(handoff.events, "leave enter(before) ");
    EXPECT_EQ(messages(), "wex-no-such-program: No such file or directory\n");
}

// Fields of /proc/<pid>/stat after the command name: state, ppid, pgrp, session.
struct ProcessState {
    char state = '?';
    long parent = 0;
    long session = 0;
};

// The command name stands in parentheses and may itself contain spaces or ")", so the fields are
// counted from the last ")". For "12 (a) b) S 1 12 12" that yields state S, parent 1 and session
// 12. The group is read only to step over it.
bool process_state(long pid, ProcessState& out) {
    std::string text = testsupport::read_file("/proc/" + std::to_string(pid) + "/stat");
    std::size_t end_of_name = text.rfind(')');
    if (end_of_name == std::string::npos) return false;
    std::istringstream fields(text.substr(end_of_name + 1));
    long group = 0;
    fields >> out.state >> out.parent >> group >> out.session;
    return static_cast<bool>(fields);
}

// Zombie children of this test process.
int zombie_children() {
    int zombies = 0;
    DIR* proc = opendir("/proc");
    if (!proc) return -1;
    while (dirent* entry = readdir(proc)) {
        long pid = std::strtol(entry->d_name, nullptr, 10);
        ProcessState state;
        if (pid > 0 && process_state(pid, state) && state.parent == getpid() && state.state == 'Z') ++zombies;
    }
    closedir(proc);
    return zombies;
}

// Waits at most 500 times 10 ms, about five seconds, and then reads in any case, so a timeout
// shows up as wrong content. The file must appear complete, which is why the programs write a
// temporary file and rename it with mv.
std::string wait_for_file(const std::string& path) {
    for (int i = 0; i < 500 && !testsupport::exists_no_follow(path); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return testsupport::read_file(path);
}

TEST_F(ProcessBuiltins, ProgramsStartedAlongsideAnswerTheirIdAndLeaveNoZombie) {
    for (const char* mode : {"P_NOWAIT", "P_SESSION", "P_PM"}) {
        SCOPED_TRACE(mode);
        // The shell writes its own $$, so equality shows that spawn answers the id of the program
        // and not that of a process in between.
        std::string pid = run_in_tree(std::string("(spawn ") + mode +
                                      " '(\"sh\" \"-c\" \"echo $$ > '{T}/pid.tmp'; mv '{T}/pid.tmp' '{T}/pid'\"))");
        EXPECT_EQ(wait_for_file(tree.path("pid")), pid + "\n");
        // The next mode must not find the file of this one.
        unlink(tree.path("pid").c_str());
    }
    // A failed spawn prints "nil", which strtol turns into 0 and the next check rejects.
    long sleeper = std::strtol(run("(spawn P_NOWAIT '(\"sleep\" \"30\"))").c_str(), nullptr, 10);
    ASSERT_GT(sleeper, 0);
    ProcessState state;
    bool found = process_state(sleeper, state);
    // Killed before the assertions, so that a failing one does not leave the sleeper running.
    kill(static_cast<pid_t>(sleeper), SIGKILL);
    ASSERT_TRUE(found);
    EXPECT_NE(state.parent, getpid());  // adopted: nothing of ours left to collect
    EXPECT_EQ(run("(list (system \"true\") (spawn P_WAIT '(\"true\")))"), "(0 0)");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(zombie_children(), 0);
    EXPECT_EQ(messages(), "");
}

TEST_F(ProcessBuiltins, DetachedProgramsRunInTheirOwnSessionWithoutOutput) {
    // The links are read before the braces redirect anything, so they show the descriptors the
    // shell was started with. Field 6 of stat is the session; being equal to the shell's own id,
    // it makes the shell a session leader.
    std::string pid = run_in_tree(
        "(spawn P_DETACH '(\"sh\" \"-c\" \"o=$(readlink /proc/$$/fd/1 /proc/$$/fd/2); "
        "{ echo $o; cut -d' ' -f6 /proc/$$/stat; echo $$; } > '{T}/d.tmp'; mv '{T}/d.tmp' '{T}/d'\"))");
    EXPECT_EQ(wait_for_file(tree.path("d")), "/dev/null /dev/null\n" + pid + "\n" + pid + "\n");
    EXPECT_EQ(messages(), "");
}

}  // namespace
}  // namespace filetests
