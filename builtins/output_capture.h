// Capture of everything written to standard output and standard error,
// by wex itself and by the programs it runs, while a capture is active.
//
// The output goes to an unnamed temporary file, so a writer never blocks
// however much it writes, and is read back when the capture ends.
// Captures nest: each one restores the descriptors it found.
#pragma once

#include <string>

namespace builtins {

class OutputCapture {
public:
    OutputCapture() = default;
    ~OutputCapture();  // ends a capture still running, dropping its text
    OutputCapture(const OutputCapture&) = delete;
    OutputCapture& operator=(const OutputCapture&) = delete;

    // Redirects standard output and error; false (nothing changed) with errno in error.
    bool start(int& error);
    // Restores the descriptors and returns the captured bytes (system
    // encoding). False with errno in error when they could not be read
    // back; the descriptors are restored all the same.
    bool finish(std::string& text, int& error);

    // True while any capture runs.
    static bool active() { return innermost_ != nullptr; }
    // Around a program that replaces wex: the descriptors wex had before
    // any capture, and back to the capture if the replacement fails.
    static void suspend_all();
    static void resume_all();

private:
    void restore();

    int file_ = -1;
    int saved_output_ = -1;  // -1: the descriptor was closed before
    int saved_error_ = -1;
    OutputCapture* outer_ = nullptr;
    static OutputCapture* innermost_;
};

}  // namespace builtins
