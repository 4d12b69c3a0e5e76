#include "panels/archiver_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string_view>

#include "util/process_launch.h"

extern char** environ;

namespace panels {

namespace {

// Variables through which the archivers (and the compressors tar starts)
// read extra options that would change what they print or extract.
constexpr std::string_view kDroppedVariables[] = {
    "LC_ALL", "UNZIP", "UNZIPOPT", "ZIPINFO", "ZIPINFOOPT", "TAR_OPTIONS", "TAR_READER_OPTIONS", "TAR_WRITER_OPTIONS",
    "POSIXLY_CORRECT", "GZIP", "BZIP", "BZIP2", "XZ_OPT"};

bool dropped(std::string_view entry) {
    std::size_t equals = entry.find('=');
    std::string_view name = entry.substr(0, equals);
    for (std::string_view variable : kDroppedVariables)
        if (name == variable) return true;
    return false;
}

class SpawnSetup {
public:
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    // Descriptors 0..3 of the child; output -1 means /dev/null.
    void descriptors(int output, int archive) {
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        if (output >= 0) posix_spawn_file_actions_adddup2(&actions, output, 1);
        else posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (archive >= 0) posix_spawn_file_actions_adddup2(&actions, archive, 3);
    }
    // A session of its own, no blocked signals, and the default action for
    // the signals wex may ignore.
    void signals() {
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attributes, &none);
        sigset_t defaults;
        sigemptyset(&defaults);
        for (int signal_number : {SIGPIPE, SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGCHLD})
            sigaddset(&defaults, signal_number);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

std::vector<char*> pointers(const std::vector<std::string>& texts) {
    std::vector<char*> out;
    out.reserve(texts.size() + 1);
    for (const std::string& text : texts) out.push_back(const_cast<char*>(text.c_str()));
    out.push_back(nullptr);
    return out;
}

// bsdtar writes each line of its listing on its own, and a reader that
// waits in read() is woken for every one: 20,000 members cost 20,000 reads
// and as many switches between the two processes. After a read shorter
// than this, the reader pauses for a millisecond, so that the lines come in
// a few large reads; the pipe holds far more than an archiver prints in
// that time.
constexpr std::size_t kShortRead = 16 * 1024;
constexpr long kPauseNanoseconds = 1000000;

// Reads the pipe to its end, or until limit bytes have come; in the second
// case the child's process group is killed.
void read_output(int fd, pid_t pid, std::size_t limit, ArchiverRun& run) {
    char buffer[65536];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        std::size_t room = limit - run.output.size();
        if (static_cast<std::size_t>(n) > room) {
            run.output.append(buffer, room);
            run.cut = true;
            kill(-pid, SIGKILL);
            return;
        }
        run.output.append(buffer, static_cast<std::size_t>(n));
        if (static_cast<std::size_t>(n) < kShortRead) {
            timespec pause{0, kPauseNanoseconds};
            nanosleep(&pause, nullptr);
        }
    }
}

int wait_for(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return util::exit_status_value(status);
}

void close_if_open(int fd) {
    if (fd >= 0) close(fd);
}

// Waits for the child, asking stop between waits; true when it was
// stopped (its whole group killed, and waited for).
bool wait_or_stop(pid_t pid, const std::function<bool()>& stop) {
    int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    for (;;) {
        if (pidfd >= 0) {
            pollfd ready{pidfd, POLLIN, 0};
            poll(&ready, 1, kStopPollMs);
        } else {
            usleep(kStopPollMs * 1000 / 5);
        }
        // Looked at, not collected: wait_for takes the status.
        siginfo_t info{};
        if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != 0) {
            close_if_open(pidfd);
            return false;
        }
        if (stop()) {
            kill(-pid, SIGKILL);
            close_if_open(pidfd);
            return true;
        }
    }
}

}  // namespace

std::vector<std::string> archiver_environment(char** env, const std::string& locale) {
    std::vector<std::string> out;
    for (char** entry = env; entry && *entry; ++entry)
        if (!dropped(*entry)) out.emplace_back(*entry);
    out.push_back("LC_ALL=" + locale);
    return out;
}

ArchiverRun run_archiver(const std::vector<std::string>& argv, int archive_fd, bool capture,
                         const std::string& locale, std::size_t limit, const std::function<bool()>& stop) {
    ArchiverRun run;
    if (argv.empty()) return run;
    int pipe_fds[2] = {-1, -1};
    if (capture && pipe2(pipe_fds, O_CLOEXEC) != 0) return run;
    // A copy above the standard numbers, so that placing it at 3 in the
    // child is always a real copy (close-on-exec cleared).
    int archive = archive_fd >= 0 ? fcntl(archive_fd, F_DUPFD_CLOEXEC, 10) : -1;
    if (archive_fd >= 0 && archive < 0) {
        close_if_open(pipe_fds[0]);
        close_if_open(pipe_fds[1]);
        return run;
    }
    SpawnSetup setup;
    setup.descriptors(pipe_fds[1], archive);
    setup.signals();
    std::vector<std::string> environment = archiver_environment(environ, locale);
    std::vector<char*> arguments = pointers(argv);
    std::vector<char*> variables = pointers(environment);
    pid_t pid = -1;
    int error = posix_spawnp(&pid, arguments[0], &setup.actions, &setup.attributes, arguments.data(), variables.data());
    close_if_open(pipe_fds[1]);
    close_if_open(archive);
    if (error == 0) {
        run.started = true;
        if (capture) read_output(pipe_fds[0], pid, limit, run);
    }
    // The read end is closed before waiting: a child still writing then
    // ends on SIGPIPE instead of blocking.
    close_if_open(pipe_fds[0]);
    if (run.started && !capture && stop) run.stopped = wait_or_stop(pid, stop);
    if (run.started) run.status = wait_for(pid);
    return run;
}

}  // namespace panels
