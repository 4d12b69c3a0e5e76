// Stopping a command that runs too long. The evaluator asks an
// InterruptSource now and then (every kStepsBetweenInterruptChecks
// evaluations, so the cost is a counter per evaluation); when the source
// answers yes, the evaluation unwinds as at the nesting limit: every eval
// yields nil until the outermost one has returned, so binding forms still
// unbind, and a message says the command was interrupted.
//
// The interpreter knows nothing about keys or clocks: the running program
// supplies the source (Ctrl-G on the keyboard, see app/interrupt_watch.h).
#pragma once

namespace lisp {

class InterruptSource {
public:
    virtual ~InterruptSource() = default;
    // True when the evaluation in progress must stop. Called often while a
    // command computes: keep it cheap.
    virtual bool interrupt_requested() = 0;
};

constexpr int kStepsBetweenInterruptChecks = 1024;

constexpr const char* kInterruptedMessage = "lisp: Interrupted (Ctrl-G); the command was stopped.\n";

}  // namespace lisp
