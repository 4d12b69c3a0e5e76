// A closed pipe ends neither wex nor the way programs it starts behave.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "app/broken_pipe.h"

namespace {

TEST(BrokenPipe, AWriteFailsInsteadOfKilling) {
    app::survive_broken_pipes();
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    close(ends[0]);
    errno = 0;
    EXPECT_EQ(write(ends[1], "x", 1), -1);
    EXPECT_EQ(errno, EPIPE);
    close(ends[1]);
}

TEST(BrokenPipe, ProgramsStartedFromWexDieOfItAsUsual) {
    app::survive_broken_pipes();
    int status = std::system("exec sh -c 'kill -PIPE $$'");
    ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGPIPE)) << status;
    // The shell reports a child killed by a signal as 128 + its number.
    int code = WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status) - 128;
    EXPECT_EQ(code, SIGPIPE);
}

}  // namespace
