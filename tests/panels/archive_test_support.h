// Helpers of the archive tests: a scratch directory, running the archivers
// that make test archives, and (tests/support/archive_writers.h) writers
// for archives that no installed tool makes.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/archive_writers.h"
#include "tests/support/fixture_tree.h"

namespace archivetests {

// A directory of its own under /tmp, removed with everything in it.
class Scratch {
public:
    Scratch() {
        char pattern[] = "/tmp/wex-archive-test-XXXXXX";
        if (mkdtemp(pattern)) path_ = pattern;
    }
    ~Scratch() {
        if (!path_.empty()) testsupport::remove_test_tree(path_);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    const std::string& path() const { return path_; }
    std::string at(const std::string& relative) const { return path_ + "/" + relative; }

private:
    std::string path_;
};

// The process's current directory, put back when the object goes.
class KeepCurrentDirectory {
public:
    KeepCurrentDirectory() {
        char buffer[4096];
        if (getcwd(buffer, sizeof buffer)) saved_ = buffer;
    }
    ~KeepCurrentDirectory() {
        if (!saved_.empty() && chdir(saved_.c_str()) != 0) saved_.clear();
    }
    KeepCurrentDirectory(const KeepCurrentDirectory&) = delete;
    KeepCurrentDirectory& operator=(const KeepCurrentDirectory&) = delete;

private:
    std::string saved_;
};

inline std::string current_directory() {
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

// Runs a program in directory dir with its output on /dev/null; the exit
// status, or -1 when it could not run.
inline int run_in(const std::string& dir, const std::vector<std::string>& argv) {
    pid_t pid = fork();
    if (pid == 0) {
        int null_fd = open("/dev/null", O_RDWR);
        dup2(null_fd, 0);
        dup2(null_fd, 1);
        dup2(null_fd, 2);
        if (chdir(dir.c_str()) != 0) _exit(126);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline bool has_program(const char* name) { return run_in("/", {"sh", "-c", std::string("command -v ") + name}) == 0; }

}  // namespace archivetests
