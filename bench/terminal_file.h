// The terminal back end of a benchmark: curses writing to a file as an
// xterm of the given size would get the bytes, the keyboard reading
// /dev/null.
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "screen/curses_backend.h"

namespace benchsupport {

class TerminalToFile {
public:
    TerminalToFile(int columns, int lines) : out_(std::tmpfile()), in_(std::fopen("/dev/null", "r")) {
        setenv("COLUMNS", std::to_string(columns).c_str(), 1);
        setenv("LINES", std::to_string(lines).c_str(), 1);
        open_ = out_ && in_ && backend_.open(out_, in_, "xterm-256color");
    }
    ~TerminalToFile() {
        if (open_) backend_.close();
        if (out_) std::fclose(out_);
        if (in_) std::fclose(in_);
    }
    TerminalToFile(const TerminalToFile&) = delete;
    TerminalToFile& operator=(const TerminalToFile&) = delete;

    bool open() const { return open_; }
    screen::CursesBackend& backend() { return backend_; }

    // What has been written to the terminal so far.
    long bytes_written() const {
        struct stat st {};
        return fstat(fileno(out_), &st) == 0 ? static_cast<long>(st.st_size) : -1;
    }

private:
    std::FILE* out_;
    std::FILE* in_;
    screen::CursesBackend backend_;
    bool open_ = false;
};

}  // namespace benchsupport
