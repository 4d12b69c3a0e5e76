// Each function works on a copy of its one argument, which must be a String;
// anything else is reported and handed back unchanged.
#include "builtins/path_strings.h"

#include <string>

#include "builtins/family.h"
#include "builtins/messages.h"
#include "lisp/message.h"
#include "util/path.h"

namespace builtins {

namespace {

// Applies edit to a copy of the argument's text; a non-string argument is
// reported as "<name>: ..." and returned as it is.
template <typename Edit>
Cell* edit_path(LispInterpreter& interpreter, const char* name, Cell* args, Edit edit) {
    Cell* path = lisp::car(args);
    if (!lisp::is_string(path) || !path->text) {
        lisp::lisp_message(1, "%s: %s", name, msg::kPathNeedsOneString.c_str());
        return path;
    }
    std::string text = path->text;
    edit(text);
    return lisp::make_string(interpreter, text);
}

Cell* bi_basename(LispInterpreter& interpreter, Cell* args, int) {
    return edit_path(interpreter, "basename", args,
                     [](std::string& text) { text.erase(0, util::file_name_part(text)); });
}

Cell* bi_delete_last_name(LispInterpreter& interpreter, Cell* args, int) {
    return edit_path(interpreter, "delete-last-name", args,
                     [](std::string& text) { text.resize(util::file_name_part(text)); });
}

Cell* bi_delete_last_sep(LispInterpreter& interpreter, Cell* args, int) {
    return edit_path(interpreter, "delete-last-sep", args, [](std::string& text) { util::remove_slash(text); });
}

// Texts of any length get their slash: no path is cut short.
Cell* bi_add_last_sep(LispInterpreter& interpreter, Cell* args, int) {
    return edit_path(interpreter, "add-last-sep", args, [](std::string& text) { util::add_slash(text); });
}

Cell* bi_toslash(LispInterpreter& interpreter, Cell* args, int) {
    return edit_path(interpreter, "toslash", args, [](std::string& text) { util::to_slash(text); });
}

Cell* bi_tobslash(LispInterpreter& interpreter, Cell* args, int) {
    return edit_path(interpreter, "tobslash", args, [](std::string& text) { util::to_backslash(text); });
}

Cell* bi_omit_period(LispInterpreter& interpreter, Cell* args, int) {
    return edit_path(interpreter, "omit-period", args, [](std::string& text) { util::normalize_path(text); });
}

constexpr FunctionKind kEvaluated = FunctionKind::Builtin;

}  // namespace

const BuiltinEntry kPathStringBuiltins[7] = {
    {"add-last-sep", kEvaluated, 1, bi_add_last_sep, lisp::kBorrowsArguments},
    {"basename", kEvaluated, 1, bi_basename, lisp::kBorrowsArguments},
    {"delete-last-name", kEvaluated, 1, bi_delete_last_name, lisp::kBorrowsArguments},
    {"delete-last-sep", kEvaluated, 1, bi_delete_last_sep, lisp::kBorrowsArguments},
    {"omit-period", kEvaluated, 1, bi_omit_period, lisp::kBorrowsArguments},
    {"tobslash", kEvaluated, 1, bi_tobslash, lisp::kBorrowsArguments},
    {"toslash", kEvaluated, 1, bi_toslash, lisp::kBorrowsArguments},
};

}  // namespace builtins
