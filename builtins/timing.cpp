#include "builtins/timing.h"

#include <cstdint>

#include "builtins/family.h"
#include "builtins/file_messages.h"
#include "lisp/evaluator.h"
#include "lisp/interpreter.h"
#include "lisp/message.h"
#include "util/clock.h"

namespace builtins {

namespace {

// Evaluates the form of args; elapsed receives the milliseconds it took
// (the clock wraps like any 32-bit counter, so the difference is unsigned).
Cell* timed_eval(LispInterpreter& interpreter, Cell* args, std::uint32_t& elapsed) {
    auto start = static_cast<std::uint32_t>(util::clock_ms());
    Cell* value = lisp::eval(interpreter, lisp::car(args));
    elapsed = static_cast<std::uint32_t>(util::clock_ms()) - start;
    return value;
}

Cell* bi_time(LispInterpreter& interpreter, Cell* args, int) {
    std::uint32_t elapsed = 0;
    timed_eval(interpreter, args, elapsed);
    return lisp::make_integer(interpreter, static_cast<std::int32_t>(elapsed));
}

Cell* bi_print_time(LispInterpreter& interpreter, Cell* args, int) {
    std::uint32_t elapsed = 0;
    Cell* value = timed_eval(interpreter, args, elapsed);
    // On the error stream itself, not the message channel.
    lisp::write_stderr_format(msg::kElapsedTime.c_str(), static_cast<unsigned long>(elapsed));
    return value;
}

// Collection happens between commands only; this asks for one.
Cell* bi_gc(LispInterpreter& interpreter, Cell*, int) {
    interpreter.pool().collect_pending = true;
    interpreter.pool().collect_requested = true;
    return nullptr;
}

}  // namespace

const BuiltinEntry kTimingBuiltins[3] = {
    {"_print-time", FunctionKind::SpecialForm, 1, bi_print_time},
    {"gc", FunctionKind::Builtin, 0, bi_gc},
    {"time", FunctionKind::SpecialForm, 1, bi_time},
};

}  // namespace builtins
