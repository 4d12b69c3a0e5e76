// What the built-in library asks of the program that runs it, reached
// through the interpreter's host: the keys and the screen of a long file
// operation, and the terminal to hand to a program that takes it. The
// program derives its own state from this and sets it as the host; each
// is null while the program has no screen (--batch).
#pragma once

#include "builtins/operation_feedback.h"
#include "lisp/interpreter.h"
#include "util/terminal_handoff.h"

namespace builtins {

struct BuiltinHost : lisp::Host {
    OperationFeedback* operation_feedback = nullptr;  // not owned
    util::TerminalHandoff* terminal_handoff = nullptr;  // not owned
};

// The host the program set before any built-in runs.
inline BuiltinHost& host_of(lisp::LispInterpreter& interpreter) {
    return static_cast<BuiltinHost&>(*interpreter.host);
}

}  // namespace builtins
