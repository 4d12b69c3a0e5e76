// What a long file operation needs from the program around it: whether
// the user typed a key that stops it (Esc or Ctrl-G), and the screen
// brought up to date once its progress has been drawn. The program offers
// it through its host (builtin_host.h) while the screen is open; without
// one (--batch) nothing stops an operation but its own questions, and
// there is no screen.
#pragma once

namespace builtins {

class OperationFeedback {
public:
    virtual ~OperationFeedback() = default;
    // Looks at the keys typed ahead, without waiting; takes a stop key.
    virtual bool stop_typed() = 0;
    // Shows what has been drawn, in the middle of a command.
    virtual void show_now() = 0;
};

}  // namespace builtins
