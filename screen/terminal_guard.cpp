/*
 * Keeps one process-wide record of how to leave and re-enter the full-screen terminal, and hooks
 * the ways a program can end or stop. Arming fills the record and installs the handlers; the
 * fatal-signal handler, the exit hook and the stop handler all go through one restore routine,
 * which acts only while the record is both armed and active. Disarming puts the earlier handlers
 * back but writes nothing to the terminal.
 */
#include "screen/terminal_guard.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "util/signal_cleanup.h"

namespace screen {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr std::size_t kSignalCount = sizeof kSignals / sizeof kSignals[0];

struct Guard {
    // Set from arming to disarming; active drops in between whenever the terminal is already given
    // back or lent out.
    volatile sig_atomic_t armed = 0;
    volatile sig_atomic_t active = 0;
    termios modes{};
    bool have_modes = false;
    int input_fd = -1;
    int output_fd = -1;
    char leave[512] = {};
    std::size_t leave_length = 0;
    termios program_modes{};
    bool have_program_modes = false;
    char enter[512] = {};
    std::size_t enter_length = 0;
    volatile sig_atomic_t resumed = 0;
    // Same index as kSignals.
    struct sigaction previous[kSignalCount] = {};
    struct sigaction previous_stop {};
    bool exit_hook = false;
};

Guard guard;

void write_all(const char* bytes, std::size_t length) {
    std::size_t done = 0;
    while (done < length) {
        ssize_t n = ::write(guard.output_fd, bytes + done, length - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
}

void restore_now() {
    if (!guard.armed || !guard.active) return;
    // Cleared before writing, so a second way out, such as a fatal signal during exit, does not
    // send the sequence again.
    guard.active = 0;
    write_all(guard.leave, guard.leave_length);
    if (guard.have_modes) tcsetattr(guard.input_fd, TCSANOW, &guard.modes);
}

extern "C" void on_fatal_signal(int signal_number) {
    restore_now();
    // Asked to end (not crashed): the archives' temporary trees go too.
    if (signal_number == SIGTERM || signal_number == SIGHUP || signal_number == SIGINT) util::run_signal_cleanup();
    // The handler was reset to the default (SA_RESETHAND); the signal is
    // blocked until we return, and then the program dies of it.
    ::raise(signal_number);
}

extern "C" void on_exit_hook() { restore_now(); }

void catch_stops();

// Gives the terminal back, stops as the default action would, and takes
// the terminal again when continued.
extern "C" void on_stop_signal(int) {
    int saved_errno = errno;
    bool had_terminal = guard.armed && guard.active;
    restore_now();
    struct sigaction stop {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGTSTP, &stop, nullptr);
    sigset_t only_stop;
    sigemptyset(&only_stop);
    sigaddset(&only_stop, SIGTSTP);
    // SIGTSTP is blocked while its own handler runs; without this the raise would stay pending and
    // the program would not stop here.
    pthread_sigmask(SIG_UNBLOCK, &only_stop, nullptr);
    ::raise(SIGTSTP);  // returns once continued
    catch_stops();
    // If the terminal was lent out when the stop came, it is not taken back here.
    if (had_terminal && guard.armed) {
        if (guard.have_program_modes) tcsetattr(guard.input_fd, TCSANOW, &guard.program_modes);
        write_all(guard.enter, guard.enter_length);
        guard.active = 1;
        guard.resumed = 1;
    }
    errno = saved_errno;
}

void catch_stops() {
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    // No restart: a read waiting for a key returns, and the screen is drawn
    // again at once, not at the next key.
    action.sa_flags = 0;
    sigaction(SIGTSTP, &action, nullptr);
}

}  // namespace

void arm_terminal_guard(const termios* modes, int input_fd, int output_fd, std::string_view leave,
                        std::string_view enter) {
    // Arming twice without this would save our own handlers as the previous ones.
    if (guard.armed) disarm_terminal_guard();
    guard.have_modes = modes != nullptr;
    if (modes) guard.modes = *modes;
    // Read from the terminal now, so the program's own modes must be set before arming.
    guard.have_program_modes = tcgetattr(input_fd, &guard.program_modes) == 0;
    guard.input_fd = input_fd;
    guard.output_fd = output_fd;
    guard.leave_length = std::min(leave.size(), sizeof guard.leave);
    std::memcpy(guard.leave, leave.data(), guard.leave_length);
    guard.enter_length = std::min(enter.size(), sizeof guard.enter);
    std::memcpy(guard.enter, enter.data(), guard.enter_length);
    guard.resumed = 0;
    // Must come before catch_stops, which replaces the action without saving it.
    sigaction(SIGTSTP, nullptr, &guard.previous_stop);
    catch_stops();
    struct sigaction action {};
    action.sa_handler = on_fatal_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    for (std::size_t i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &action, &guard.previous[i]);
    // An atexit entry cannot be withdrawn, so it is registered once and does nothing while
    // disarmed.
    if (!guard.exit_hook) guard.exit_hook = std::atexit(on_exit_hook) == 0;
    guard.active = 1;
    // Set last: a signal arriving during the setup finds the guard unarmed and leaves the terminal
    // alone.
    guard.armed = 1;
}

void set_terminal_guard_active(bool active) { guard.active = active ? 1 : 0; }

bool stop_allowed() { return guard.armed && guard.previous_stop.sa_handler != SIG_IGN; }

bool resumed_after_stop() {
    // Reading clears the flag, so several stops between two calls count as one.
    if (!guard.resumed) return false;
    guard.resumed = 0;
    return true;
}

void disarm_terminal_guard() {
    if (!guard.armed) return;
    guard.armed = 0;
    guard.active = 0;
    for (std::size_t i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &guard.previous[i], nullptr);
    sigaction(SIGTSTP, &guard.previous_stop, nullptr);
}

}  // namespace screen
