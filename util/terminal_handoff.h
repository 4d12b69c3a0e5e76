// The seam through which a program that uses the terminal (system, spawn
// with P_WAIT) gets it: the screen leaves its full-screen mode before the
// program runs and takes the terminal back (repainting everything) after.
// Without a screen (batch mode, tests) nothing happens.
#pragma once

namespace util {

class TerminalHandoff {
public:
    virtual ~TerminalHandoff() = default;
    virtual void leave() = 0;  // give the terminal to a child program
    virtual void enter() = 0;  // take it back and repaint
};

void set_terminal_handoff(TerminalHandoff* handoff);
TerminalHandoff* terminal_handoff();

// Leaves the screen for the lifetime of the object.
class ScopedTerminalHandoff {
public:
    ScopedTerminalHandoff() : handoff_(terminal_handoff()) {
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
