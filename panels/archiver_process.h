// Running an archiver as a child process.
//
// The child gets the archive as descriptor 3, standard input and error on
// /dev/null, LC_ALL set to the locale it needs, none of the environment
// variables through which the archivers take extra options, and a session
// of its own: with no
// controlling terminal it cannot stop to ask for a password or an answer on
// the user's screen.
//
// Its standard output, when captured, is read to the end while it runs, so
// a child that writes much never blocks on a full pipe; then the child is
// waited for, so none is left behind. Output beyond a limit is not kept:
// the child is killed and the output read so far is returned.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace panels {

struct ArchiverRun {
    bool started = false;    // false: the program could not be run (missing, no descriptor ...)
    int status = -1;         // exit status, 128 + signal number for a signal
    std::string output;      // standard output (system encoding) when captured
    bool cut = false;        // the output reached the limit and the child was killed
    bool stopped = false;    // stop answered true and the child was killed
};

constexpr std::size_t kListingOutputLimit = 256u * 1024 * 1024;

// argv[0] is searched on PATH; texts as the archiver takes them. archive_fd
// is an open descriptor of the archive (-1: none); locale the child's
// LC_ALL. While a child that is not captured runs, stop (when given) is
// asked every kStopPollMs; true kills the child's process group.
ArchiverRun run_archiver(const std::vector<std::string>& argv, int archive_fd, bool capture,
                         const std::string& locale = "C", std::size_t limit = kListingOutputLimit,
                         const std::function<bool()>& stop = {});

constexpr int kStopPollMs = 50;

// The environment given to archivers, built from env (a null-terminated
// array as environ): the option variables dropped and LC_ALL=locale set.
std::vector<std::string> archiver_environment(char** env, const std::string& locale = "C");

}  // namespace panels
