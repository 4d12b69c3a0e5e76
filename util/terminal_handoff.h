// The seam through which a program that uses the terminal (system, spawn
// with P_WAIT) gets it: the screen leaves its full-screen mode before the
// program runs and takes the terminal back (repainting everything) after.
// The program keeps the screen's hand-off while the screen is open;
// without a screen (batch mode, tests) there is none and nothing happens.
#pragma once

namespace util {

class TerminalHandoff {
public:
    virtual ~TerminalHandoff() = default;
    virtual void leave() = 0;  // give the terminal to a child program
    virtual void enter() = 0;  // take it back and repaint
};

// Leaves the screen for the lifetime of the object (nullptr: no screen).
class ScopedTerminalHandoff {
public:
    explicit ScopedTerminalHandoff(TerminalHandoff* handoff) : handoff_(handoff) {
        if (handoff_) handoff_->leave();
    }
    ~ScopedTerminalHandoff() {
        if (handoff_) handoff_->enter();
    }
    ScopedTerminalHandoff(const ScopedTerminalHandoff&) = delete;
    ScopedTerminalHandoff& operator=(const ScopedTerminalHandoff&) = delete;

private:
    TerminalHandoff* handoff_;
};

}  // namespace util
