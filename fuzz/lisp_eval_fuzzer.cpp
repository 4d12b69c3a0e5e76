// The evaluator on any program text: every expression the reader gets from
// the input is evaluated, under a budget of evaluation steps enforced by the
// interrupt mechanism (lisp/interrupt.h), so endless loops and runaway
// recursion end. Built-ins that reach outside the process (files,
// processes, the environment, load) are replaced by functions that do
// nothing; everything else, the panel and window commands without a screen
// included, runs as it would in an init file.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "app/shell_builtins.h"
#include "builtins/files.h"
#include "builtins/processes.h"
#include "fuzz/fuzz_support.h"
#include "lisp/evaluator.h"
#include "lisp/reader.h"
#include "lisp/tokenizer.h"
#include "program/builtin_registry.h"

namespace {

// Ends every input's evaluation after a fixed number of checks, that is
// about kChecks * kStepsBetweenInterruptChecks evaluation steps.
class StepBudget : public lisp::InterruptSource {
public:
    static constexpr int kChecks = 64;
    void reset() { left_ = kChecks; }
    bool interrupt_requested() override { return --left_ < 0; }

private:
    int left_ = kChecks;
};

StepBudget budget;

bool reaches_outside(const char* name) {
    for (std::span<const lisp::BuiltinEntry> family :
         {std::span<const lisp::BuiltinEntry>(builtins::kFileBuiltins),
          std::span<const lisp::BuiltinEntry>(builtins::kProcessBuiltins)})
        for (const lisp::BuiltinEntry& entry : family)
            if (std::strcmp(entry.name, name) == 0) return true;
    return std::strcmp(name, "load") == 0;
}

// The interpreter with the outside-reaching built-ins made harmless: each
// becomes a user function of any arity with an empty body.
lisp::LispInterpreter& sandbox() {
    static lisp::LispInterpreter& interpreter = [] () -> lisp::LispInterpreter& {
        lisp::LispInterpreter& made = fuzzsupport::interpreter();
        for (const lisp::BuiltinEntry& entry : program::builtin_registry()) {
            if (!reaches_outside(entry.name)) continue;
            int index = made.functions().find(entry.name);
            made.functions().set_user_function(index, lisp::make_cons(made, nullptr, nullptr), lisp::kAnyArity);
        }
        made.interrupt_source = &budget;
        return made;
    }();
    return interpreter;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    lisp::LispInterpreter& interpreter = sandbox();
    std::string text(reinterpret_cast<const char*>(data), size);
    text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));

    budget.reset();
    lisp::Tokenizer tokens(text.c_str());
    interpreter.current_tokenizer = &tokens;
    for (int n = 0; n < 64; ++n) {
        lisp::Cell* x = lisp::read_expression(interpreter);
        if (interpreter.parse_error) break;
        interpreter.current_expression = x;
        lisp::eval(interpreter, x);
        interpreter.current_expression = nullptr;
        if (interpreter.eval_depth != 0 || interpreter.unwinding) __builtin_trap();
        if (tokens.at_end()) break;
    }
    interpreter.current_tokenizer = nullptr;
    // Globals made by an input stay (as in a session); the collector keeps
    // what they reach.
    fuzzsupport::collect();
    return 0;
}
