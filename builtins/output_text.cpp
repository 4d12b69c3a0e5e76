#include "builtins/output_text.h"

#include <string>
#include <string_view>

#include "builtins/os_error.h"
#include "builtins/output_capture.h"
#include "lisp/evaluator.h"
#include "lisp/message.h"
#include "util/encoding.h"

namespace builtins {

using lisp::Cell;
using lisp::FunctionKind;
using lisp::LispInterpreter;

namespace {

// (output-of form): evaluates the form with standard output and standard
// error captured, as redirect does, and answers (text value): everything
// written meanwhile, as internal text, and the form's value. The programs
// the form runs read no input from the terminal.
Cell* bi_output_of(LispInterpreter& interpreter, Cell* args, int) {
    OutputCapture capture;
    int error = 0;
    if (!capture.start(error)) {
        lisp::lisp_message(1, "output-of: %s\n", error_text(error).c_str());
        return nullptr;
    }
    Cell* value = lisp::eval(interpreter, lisp::car(args));
    std::string captured;
    if (!capture.finish(captured, error)) lisp::lisp_message(1, "output-of: %s\n", error_text(error).c_str());
    return lisp::make_cons(interpreter, lisp::make_string(interpreter, util::to_internal(captured)),
                           lisp::make_cons(interpreter, value, nullptr));
}

// (text-lines text): the lines of the text, without their line feeds; a
// line feed at the very end makes no empty last line.
Cell* bi_text_lines(LispInterpreter& interpreter, Cell* args, int) {
    Cell* text = lisp::car(args);
    if (!lisp::is_string(text) || !text->text) return lisp::usage_error(interpreter, "(text-lines <string>)\n");
    std::string_view rest(text->text);
    lisp::ListBuilder lines(interpreter);
    while (!rest.empty()) {
        std::size_t end = rest.find('\n');
        lines.append(lisp::make_string(interpreter, rest.substr(0, end)));
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return lines.failed() ? nullptr : lines.list();
}

}  // namespace

const lisp::BuiltinEntry kOutputTextBuiltins[2] = {
    {"output-of", FunctionKind::SpecialForm, 1, bi_output_of},
    {"text-lines", FunctionKind::Builtin, 1, bi_text_lines},
};

}  // namespace builtins
