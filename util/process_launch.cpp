#include "util/process_launch.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace util {

namespace {

// What a child tells its parent through the close-on-exec report pipe;
// end of file without a record means the program was started. A record is
// a tag ('p': the started program's id, from the intermediate child; 'e':
// errno of a failed start) and the value's bytes: packed by hand, so no
// padding byte of a struct goes into the pipe uninitialised.
constexpr std::size_t kRecordSize = 1 + sizeof(int);

void send(int fd, char tag, int value) {
    char record[kRecordSize];
    record[0] = tag;
    std::memcpy(record + 1, &value, sizeof value);
    // One write below PIPE_BUF arrives whole; nothing to do if it fails.
    [[maybe_unused]] ssize_t n = write(fd, record, sizeof record);
}

struct SavedSignals {
    struct sigaction interrupt {};
    struct sigaction quit {};
    bool active = false;
};

void ignore_interrupts(SavedSignals& saved) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &saved.interrupt);
    sigaction(SIGQUIT, &ignore, &saved.quit);
    saved.active = true;
}

void restore_interrupts(const SavedSignals& saved) {
    if (!saved.active) return;
    sigaction(SIGINT, &saved.interrupt, nullptr);
    sigaction(SIGQUIT, &saved.quit, nullptr);
}

void redirect_to_null(int fd, int flags) {
    int null_fd = open("/dev/null", flags);
    if (null_fd < 0) return;
    if (null_fd != fd) {
        dup2(null_fd, fd);
        close(null_fd);
    }
}

// Runs in the child that becomes the program. wex is single-threaded, so
// the child may allocate before exec.
[[noreturn]] void become_program(char* const* argv, int report, const LaunchOptions& options,
                                 const SavedSignals& saved) {
    restore_interrupts(saved);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (options.mode == LaunchMode::Detached) {
        setsid();
        redirect_to_null(0, O_RDONLY);
        redirect_to_null(1, O_WRONLY);
        redirect_to_null(2, O_WRONLY);
    } else if (options.input_from_null) {
        redirect_to_null(0, O_RDONLY);
    }
    execvp(argv[0], argv);
    send(report, 'e', errno);
    _exit(127);
}

// The intermediate child of a program started alongside.
[[noreturn]] void start_grandchild(char* const* argv, int report, const LaunchOptions& options) {
    pid_t pid = fork();
    if (pid == 0) become_program(argv, report, options, SavedSignals{});
    if (pid < 0) send(report, 'e', errno);
    else send(report, 'p', pid);
    _exit(0);
}

// Reads the records until every writer has closed the pipe.
void read_reports(int fd, int& started, int& error) {
    char record[kRecordSize];
    std::size_t have = 0;
    for (;;) {
        ssize_t n = read(fd, record + have, sizeof record - have);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        have += static_cast<std::size_t>(n);
        if (have < sizeof record) continue;
        have = 0;
        int value = 0;
        std::memcpy(&value, record + 1, sizeof value);
        if (record[0] == 'p') started = value;
        if (record[0] == 'e') error = value;
    }
}

int wait_for(pid_t pid, int& status) {
    for (;;) {
        if (waitpid(pid, &status, 0) == pid) return 0;
        if (errno != EINTR) return errno;
    }
}

}  // namespace

int exit_status_value(int wait_status) {
    if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
    if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
    return 0;
}

LaunchResult launch_program(const std::vector<std::string>& argv, const LaunchOptions& options) {
    if (argv.empty()) return LaunchResult{false, 0, EINVAL};
    std::vector<char*> vector;
    for (const std::string& text : argv) vector.push_back(const_cast<char*>(text.c_str()));
    vector.push_back(nullptr);

    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return LaunchResult{false, 0, errno};
    std::fflush(nullptr);
    SavedSignals saved;
    if (options.mode == LaunchMode::Wait) ignore_interrupts(saved);

    pid_t pid = fork();
    if (pid == 0) {
        close(report[0]);
        if (options.mode == LaunchMode::Wait) become_program(vector.data(), report[1], options, saved);
        start_grandchild(vector.data(), report[1], options);
    }
    int fork_error = errno;
    close(report[1]);
    LaunchResult result;
    if (pid < 0) {
        result.error = fork_error;
    } else {
        int started = 0;
        read_reports(report[0], started, result.error);
        int status = 0;
        int wait_error = wait_for(pid, status);
        if (result.error == 0 && wait_error != 0) result.error = wait_error;
        if (result.error == 0 && options.mode != LaunchMode::Wait && started <= 0) result.error = ECHILD;
        result.ok = result.error == 0;
        if (result.ok) result.value = options.mode == LaunchMode::Wait ? exit_status_value(status) : started;
    }
    close(report[0]);
    restore_interrupts(saved);
    return result;
}

}  // namespace util
