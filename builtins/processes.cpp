#include "builtins/processes.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "builtins/builtin_host.h"
#include "builtins/family.h"
#include "builtins/file_messages.h"
#include "builtins/os_error.h"
#include "builtins/output_capture.h"
#include "lisp/evaluator.h"
#include "lisp/message.h"
#include "util/dbcs.h"
#include "util/encoding.h"
#include "util/process_launch.h"
#include "util/terminal_handoff.h"

namespace builtins {

namespace {

// Spawn modes (the low byte of the mode; the bits above it are flags that
// mean nothing here).
constexpr unsigned kWait = 0;
constexpr unsigned kNoWait = 1;
constexpr unsigned kOverlay = 2;
constexpr unsigned kSession = 4;
constexpr unsigned kDetach = 5;
constexpr unsigned kPresentationManager = 6;

// Captured output goes to the message window in pieces of this many bytes
// at most, never splitting a double-byte character.
constexpr std::size_t kDisplayPiece = 4096;

// A program run while output is captured must not take the terminal
// (the screen stays), and reads no keys: its input is /dev/null.
util::LaunchOptions options_for(util::LaunchMode mode) {
    return util::LaunchOptions{mode, OutputCapture::active()};
}

// Runs a waited-for program with the terminal handed to it, unless output
// is being captured.
util::LaunchResult run_in_foreground(LispInterpreter& interpreter, const std::vector<std::string>& argv) {
    std::optional<util::ScopedTerminalHandoff> handoff;
    if (!OutputCapture::active()) handoff.emplace(host_of(interpreter).terminal_handoff);
    return util::launch_program(argv, options_for(util::LaunchMode::Wait));
}

Cell* bi_getenv(LispInterpreter& interpreter, Cell* args, int) {
    Cell* name = lisp::car(args);
    if (!lisp::is_string(name)) return lisp::usage_error(interpreter);
    const char* value = std::getenv(util::to_external(name->text).c_str());
    return value ? lisp::make_string(interpreter, util::to_internal(value)) : nullptr;
}

Cell* bi_putenv(LispInterpreter& interpreter, Cell* args, int) {
    Cell* text = lisp::car(args);
    if (!lisp::is_string(text)) return lisp::usage_error(interpreter);
    std::string_view entry = text->text;
    // '=' is never the second byte of a double-byte character.
    std::size_t equals = entry.find('=');
    if (equals == std::string_view::npos) return lisp::usage_error(interpreter);
    std::string name = util::to_external(entry.substr(0, equals));
    std::string value = util::to_external(entry.substr(equals + 1));
    // setenv keeps its own copy for the rest of the run.
    if (setenv(name.c_str(), value.c_str(), 1) != 0) return nullptr;
    return text;
}

// The arguments joined as concat joins them: strings and symbol names as
// they are, integers in decimal, anything else left out.
std::string join_arguments(Cell* args) {
    std::string line;
    for (Cell* rest = args; lisp::is_cons(rest); rest = rest->cdr) {
        Cell* x = rest->car;
        if (lisp::is_string(x) || lisp::is_symbol(x)) line += x->text;
        else if (lisp::is_integer(x)) line += std::to_string(x->value);
    }
    return line;
}

Cell* bi_system(LispInterpreter& interpreter, Cell* args, int) {
    std::vector<std::string> argv{"/bin/sh", "-c", util::to_external(join_arguments(args))};
    util::LaunchResult result = run_in_foreground(interpreter, argv);
    if (!result.ok) {
        report_error(result.error);
        return nullptr;
    }
    return lisp::make_integer(interpreter, result.value);
}

// The program and its arguments in the system encoding; false unless args
// is a proper list of one or more strings.
bool spawn_arguments(Cell* args, std::vector<std::string>& argv) {
    if (!lisp::is_cons(args)) return false;
    for (Cell* rest = args; rest; rest = rest->cdr) {
        if (!lisp::is_cons(rest) || !lisp::is_string(rest->car)) return false;
        argv.push_back(util::to_external(rest->car->text));
    }
    return true;
}

// Replaces wex by the program; comes back only when that fails.
int replace_process(LispInterpreter& interpreter, const std::vector<std::string>& argv) {
    std::vector<char*> vector;
    for (const std::string& text : argv) vector.push_back(const_cast<char*>(text.c_str()));
    vector.push_back(nullptr);
    OutputCapture::suspend_all();
    std::fflush(nullptr);
    util::TerminalHandoff* handoff = host_of(interpreter).terminal_handoff;
    if (handoff) handoff->leave();
    execvp(vector[0], vector.data());
    int error = errno;
    if (handoff) handoff->enter();
    OutputCapture::resume_all();
    return error;
}

Cell* bi_spawn(LispInterpreter& interpreter, Cell* args, int) {
    unsigned mode = static_cast<std::uint32_t>(lisp::int_value(lisp::car(args))) & 0xFFu;
    Cell* program_args = lisp::car(lisp::cdr(args));
    std::vector<std::string> argv;
    if (!spawn_arguments(program_args, argv)) return lisp::fail("spawn: invalid parameter.\n");
    const char* program = program_args->car->text;

    util::LaunchResult result;
    switch (mode) {
    case kWait: result = run_in_foreground(interpreter, argv); break;
    case kNoWait:
    case kSession:
    case kPresentationManager: result = util::launch_program(argv, options_for(util::LaunchMode::Alongside)); break;
    case kDetach: result = util::launch_program(argv, options_for(util::LaunchMode::Detached)); break;
    case kOverlay: result.error = replace_process(interpreter, argv); break;
    default: result.error = EINVAL; break;  // P_DEBUG and unknown modes
    }
    if (!result.ok) {
        report_named_error(program, result.error);
        return nullptr;
    }
    return lisp::make_integer(interpreter, result.value);
}

// Writes captured text (internal) into the message window. A NUL could not
// pass as text; it shows as '?' like other bytes without a character.
void show_captured(std::string text) {
    for (char& c : text)
        if (c == '\0') c = '?';
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = start;
        while (end < text.size() && end - start < kDisplayPiece) end += util::char_length(text, end);
        lisp::message_window_write(text.substr(start, end - start).c_str());
        start = end;
    }
}

Cell* bi_redirect(LispInterpreter& interpreter, Cell* args, int) {
    // Writing nothing answers whether the message window exists.
    if (!lisp::message_window_write("")) {
        lisp::lisp_message(1, "redirect: %s\n", msg::kNoMessageWindow.c_str());
        return nullptr;
    }
    OutputCapture capture;
    int error = 0;
    if (!capture.start(error)) {
        lisp::lisp_message(1, "redirect: %s\n", error_text(error).c_str());
        return nullptr;
    }
    Cell* value = lisp::eval(interpreter, lisp::car(args));
    std::string captured;
    if (!capture.finish(captured, error)) lisp::lisp_message(1, "redirect: %s\n", error_text(error).c_str());
    show_captured(util::to_internal(captured));
    return value;
}

}  // namespace

const BuiltinEntry kProcessBuiltins[5] = {
    {"getenv", FunctionKind::Builtin, 1, bi_getenv, 0, "(getenv <string>)\n"},
    {"putenv", FunctionKind::Builtin, 1, bi_putenv, 0, "(putenv \"name=value\")\n"},
    {"redirect", FunctionKind::SpecialForm, 1, bi_redirect},
    {"spawn", FunctionKind::Builtin, 2, bi_spawn},
    {"system", FunctionKind::Builtin, kAnyArity, bi_system},
};

}  // namespace builtins
