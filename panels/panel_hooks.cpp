#include "panels/panel_hooks.h"

#include "lisp/cell.h"
#include "lisp/evaluator.h"
#include "lisp/interpreter.h"
#include "lisp/world_version.h"
#include "panels/file_entry.h"

namespace panels::hooks {

namespace {

bool is_colour(const lisp::Cell* cell) { return lisp::is_integer(cell) && cell->value >= 0 && cell->value <= 15; }

// Attribute bits fit the hooks' 32-bit integer argument.
std::int32_t attribute_argument(unsigned attribute) { return static_cast<std::int32_t>(attribute & 0xFFFF); }

}  // namespace

bool hidden_filter_available() {
    lisp::LispInterpreter* interpreter = lisp::current_interpreter();
    return interpreter && lisp::function_exists(*interpreter, "hidden-file-p");
}

bool hidden_file_p(const std::string& name, unsigned attribute) {
    lisp::LispInterpreter* interpreter = lisp::current_interpreter();
    if (!interpreter) return false;
    return lisp::call_with_string_and_integer(*interpreter, "hidden-file-p", name.c_str(),
                                              attribute_argument(attribute)) != nullptr;
}

// A sort asks again for every entry. Where the last answer for the entry
// changed nothing and nothing has changed since, the hook would answer the
// same to the same effect (the colours it set, or none): it is not asked.
void decide_file_color(FileEntry& entry) {
    lisp::LispInterpreter* interpreter = lisp::current_interpreter();
    if (!interpreter) return;
    std::uint64_t version = lisp::world_version();
    if (entry.colours_decided_in == version) return;
    lisp::Cell* answer = lisp::call_with_string_and_integer(*interpreter, "decide-file-color",
                                                            entry.getName().c_str(),
                                                            attribute_argument(entry.getAttribute()));
    bool unchanged = lisp::world_version() == version && !interpreter->unwinding;
    entry.colours_decided_in = unchanged ? version : 0;
    // Only a pair of two colour numbers means anything; other answers,
    // however odd, leave the row as it was.
    if (!lisp::is_cons(answer) || !is_colour(answer->car) || !is_colour(answer->cdr)) return;
    entry.foreground = answer->car->value;
    entry.background = answer->cdr->value;
}

int default_sort_type() {
    lisp::LispInterpreter* interpreter = lisp::current_interpreter();
    if (!interpreter) return 0;
    return lisp::int_value(lisp::get_variable(*interpreter, "default-sort-type"));
}

bool archive_p(const std::string& base) {
    lisp::LispInterpreter* interpreter = lisp::current_interpreter();
    if (!interpreter || !lisp::function_exists(*interpreter, "archive-p")) return false;
    return lisp::call_with_string(*interpreter, "archive-p", base.c_str()) != nullptr;
}

}  // namespace panels::hooks
