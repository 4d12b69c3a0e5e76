// The terminal back end of a benchmark on a pseudo-terminal, with a child
// process at the other end playing the user and the terminal: it waits for
// each picture, then types the next key (Down and Up in turn, as an xterm
// in application mode sends them). So a key costs what it costs in use:
// read from the terminal, run, and the picture written to it.
#pragma once

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "screen/curses_backend.h"

namespace benchsupport {

class TerminalOnPty {
public:
    TerminalOnPty(int columns, int lines) {
        setenv("COLUMNS", std::to_string(columns).c_str(), 1);
        setenv("LINES", std::to_string(lines).c_str(), 1);
        winsize size{};
        size.ws_col = static_cast<unsigned short>(columns);
        size.ws_row = static_cast<unsigned short>(lines);
        if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
        child_ = fork();
        if (child_ == 0) {
            ::close(slave_);
            type_keys(master_);
            _exit(0);
        }
        ::close(master_);
        master_ = -1;
        out_ = fdopen(dup(slave_), "w");
        in_ = fdopen(dup(slave_), "r");
        open_ = child_ > 0 && out_ && in_ && backend_.open(out_, in_, "xterm-256color");
    }
    ~TerminalOnPty() {
        if (open_) backend_.close();
        if (out_) std::fclose(out_);
        if (in_) std::fclose(in_);
        if (slave_ >= 0) ::close(slave_);
        if (child_ > 0) {
            kill(child_, SIGTERM);
            waitpid(child_, nullptr, 0);
        }
    }
    TerminalOnPty(const TerminalOnPty&) = delete;
    TerminalOnPty& operator=(const TerminalOnPty&) = delete;

    bool open() const { return open_; }
    screen::CursesBackend& backend() { return backend_; }

private:
    // Waits up to two seconds for output and takes what came.
    static bool take_output(int master) {
        pollfd ready{master, POLLIN, 0};
        if (poll(&ready, 1, 2000) <= 0) return false;
        char buffer[65536];
        return ::read(master, buffer, sizeof buffer) > 0;
    }
    // The first picture, then a key after each picture, until the
    // program lets go of the terminal.
    static void type_keys(int master) {
        static const char down[] = "\x1bOB", up[] = "\x1bOA";
        if (!take_output(master)) return;
        for (unsigned n = 0;; ++n) {
            const char* key = n % 2 == 0 ? down : up;
            if (::write(master, key, 3) != 3 || !take_output(master)) return;
        }
    }

    int master_ = -1;
    int slave_ = -1;
    pid_t child_ = -1;
    std::FILE* out_ = nullptr;
    std::FILE* in_ = nullptr;
    screen::CursesBackend backend_;
    bool open_ = false;
};

}  // namespace benchsupport
