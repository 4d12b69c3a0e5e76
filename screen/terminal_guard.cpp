#include "screen/terminal_guard.h"

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace screen {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr std::size_t kSignalCount = sizeof kSignals / sizeof kSignals[0];

struct Guard {
    volatile sig_atomic_t armed = 0;
    volatile sig_atomic_t active = 0;
    termios modes{};
    bool have_modes = false;
    int input_fd = -1;
    int output_fd = -1;
    char leave[512] = {};
    std::size_t leave_length = 0;
    struct sigaction previous[kSignalCount] = {};
    bool exit_hook = false;
};

Guard guard;

void restore_now() {
    if (!guard.armed || !guard.active) return;
    guard.active = 0;
    std::size_t done = 0;
    while (done < guard.leave_length) {
        ssize_t n = ::write(guard.output_fd, guard.leave + done, guard.leave_length - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    if (guard.have_modes) tcsetattr(guard.input_fd, TCSANOW, &guard.modes);
}

extern "C" void on_fatal_signal(int signal_number) {
    restore_now();
    // The handler was reset to the default (SA_RESETHAND); the signal is
    // blocked until we return, and then the program dies of it.
    ::raise(signal_number);
}

extern "C" void on_exit_hook() { restore_now(); }

}  // namespace

void arm_terminal_guard(const termios* modes, int input_fd, int output_fd, std::string_view leave) {
    if (guard.armed) disarm_terminal_guard();
    guard.have_modes = modes != nullptr;
    if (modes) guard.modes = *modes;
    guard.input_fd = input_fd;
    guard.output_fd = output_fd;
    guard.leave_length = std::min(leave.size(), sizeof guard.leave);
    std::memcpy(guard.leave, leave.data(), guard.leave_length);
    struct sigaction action {};
    action.sa_handler = on_fatal_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    for (std::size_t i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &action, &guard.previous[i]);
    if (!guard.exit_hook) guard.exit_hook = std::atexit(on_exit_hook) == 0;
    guard.active = 1;
    guard.armed = 1;
}

void set_terminal_guard_active(bool active) { guard.active = active ? 1 : 0; }

void disarm_terminal_guard() {
    if (!guard.armed) return;
    guard.armed = 0;
    guard.active = 0;
    for (std::size_t i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &guard.previous[i], nullptr);
}

}  // namespace screen
