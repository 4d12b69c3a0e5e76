// Starting programs: the exit status, the process id and the errno that
// come back through the report pipe, and no child left behind to reap.
#include "util/process_launch.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

using util::LaunchMode;
using util::LaunchOptions;
using util::LaunchResult;

// True when this process has no child at all, ended or running.
bool no_child_left() {
    int status = 0;
    return waitpid(-1, &status, WNOHANG) == -1 && errno == ECHILD;
}

TEST(ProcessLaunch, WaitedProgramGivesItsExitStatus) {
    struct Case {
        const char* script;
        int status;
    };
    const Case cases[] = {{"exit 0", 0}, {"exit 3", 3}, {"kill -TERM $$", 128 + SIGTERM}};
    for (const Case& c : cases) {
        LaunchResult result = util::launch_program({"/bin/sh", "-c", c.script}, LaunchOptions{LaunchMode::Wait, true});
        EXPECT_TRUE(result.ok) << c.script;
        EXPECT_EQ(result.value, c.status) << c.script;
        EXPECT_TRUE(no_child_left()) << c.script;
    }
}

// The program started alongside is a grandchild: its id comes back through
// the pipe, it runs, and it is never this process's child to reap.
TEST(ProcessLaunch, ProgramsAlongsideComeBackWithTheirIdAndLeaveNoChild) {
    for (LaunchMode mode : {LaunchMode::Alongside, LaunchMode::Detached}) {
        LaunchResult result = util::launch_program({"sleep", "5"}, LaunchOptions{mode, true});
        ASSERT_TRUE(result.ok);
        ASSERT_GT(result.value, 1);
        EXPECT_NE(result.value, getpid());
        EXPECT_EQ(kill(result.value, 0), 0) << "the reported id names the running program";
        EXPECT_TRUE(no_child_left());
        kill(result.value, SIGKILL);
    }
}

TEST(ProcessLaunch, MissingProgramComesBackAsItsErrno) {
    for (LaunchMode mode : {LaunchMode::Wait, LaunchMode::Alongside, LaunchMode::Detached}) {
        LaunchResult result = util::launch_program({"/nonexistent/program"}, LaunchOptions{mode, true});
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.error, ENOENT);
        EXPECT_TRUE(no_child_left());
    }
    EXPECT_EQ(util::launch_program({}, LaunchOptions{}).error, EINVAL);
}

}  // namespace
