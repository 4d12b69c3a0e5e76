// Starting programs as child processes.
//
// A program waited for is a plain child. A program started alongside is
// a grandchild: an intermediate child starts it and ends at once, so it is
// adopted by init, which collects it when it ends. wex therefore never
// holds a finished child (no zombies) without installing a SIGCHLD handler
// that could disturb the waits of other children.
//
// While wex waits, SIGINT and SIGQUIT are ignored (a Ctrl-C typed at the
// child must not end wex); the child gets wex's former handling of them and
// an empty signal mask.
#pragma once

#include <string>
#include <vector>

namespace util {

enum class LaunchMode {
    Wait,       // run and wait; the value is the exit status
    Alongside,  // run alongside; the value is its process id
    Detached,   // alongside, in a session of its own, input and output on /dev/null
};

struct LaunchOptions {
    LaunchMode mode = LaunchMode::Wait;
    bool input_from_null = false;  // standard input from /dev/null instead of wex's own
};

struct LaunchResult {
    bool ok = false;
    int value = 0;  // exit status (128 + signal number for a signal), or process id
    int error = 0;  // errno when !ok: the program could not be started
};

// argv[0] is searched on PATH unless it holds a '/'. Texts in the system
// encoding. Standard output and error are flushed before the start so that
// wex's own earlier output comes first.
LaunchResult launch_program(const std::vector<std::string>& argv, const LaunchOptions& options);

// Exit status of a waitpid status: the exit code, or 128 + signal number.
int exit_status_value(int wait_status);

}  // namespace util
