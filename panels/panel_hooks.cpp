#include "panels/panel_hooks.h"

#include <cstdint>

#include "lisp/cell.h"
#include "lisp/evaluator.h"
#include "lisp/interpreter.h"
#include "lisp/printer.h"
#include "lisp/world_version.h"
#include "panels/file_entry.h"
#include "panels/hook_answers.h"

namespace panels::hooks {

namespace {

bool is_colour(const lisp::Cell* cell) { return lisp::is_integer(cell) && cell->value >= 0 && cell->value <= 15; }

// Attribute bits fit the hooks' 32-bit integer argument.
std::int32_t attribute_argument(unsigned attribute) { return static_cast<std::int32_t>(attribute & 0xFFFF); }

// What decide-file-color's answer does to an entry.
struct Colours {
    bool set = false;  // false: the entry keeps its colours
    int foreground = 0;
    int background = 0;
};

Colours colours_of(const lisp::Cell* answer) {
    // Only a pair of two colour numbers means anything; other answers,
    // however odd, leave the row as it was.
    if (!lisp::is_cons(answer) || !is_colour(answer->car) || !is_colour(answer->cdr)) return {};
    return {true, answer->car->value, answer->cdr->value};
}

void paint(FileEntry& entry, const Colours& colours) {
    if (!colours.set) return;
    entry.foreground = colours.foreground;
    entry.background = colours.background;
}

// True when the call just made, begun at world version `before`, left
// nothing behind.
bool left_nothing(const lisp::LispInterpreter& interpreter, std::uint64_t before) {
    return lisp::world_version() == before && !interpreter.unwinding;
}

}  // namespace

bool hidden_filter_available() {
    lisp::LispInterpreter* interpreter = lisp::current_interpreter();
    return interpreter && lisp::function_exists(*interpreter, "hidden-file-p");
}

// The answer of a text's tested endings is kept and used for other
// entries (see hook_answers.h); whatever the answer cell, it is turned into
// the same answer for any text the call could have been given.
bool hidden_file_p(const std::string& name, unsigned attribute) {
    static HookAnswers<bool> answers;
    lisp::LispInterpreter* interpreter = lisp::current_interpreter();
    if (!interpreter) return false;
    std::int32_t bits = attribute_argument(attribute);
    if (const bool* known = answers.find(bits, name)) return *known;
    std::uint64_t version = lisp::world_version();
    lisp::TextTrace trace;
    bool hidden =
        lisp::call_with_string_and_integer(*interpreter, "hidden-file-p", name.c_str(), bits, &trace) != nullptr;
    if (left_nothing(*interpreter, version)) answers.keep(bits, version, trace, hidden);
    return hidden;
}

// A sort asks again for every entry. Where the last answer for the entry
// changed nothing and nothing has changed since, the hook would answer the
// same to the same effect (the colours it set, or none): it is not asked.
void decide_file_color(FileEntry& entry) {
    static HookAnswers<Colours> answers;
    lisp::LispInterpreter* interpreter = lisp::current_interpreter();
    if (!interpreter) return;
    std::uint64_t version = lisp::world_version();
    if (entry.colours_decided_in == version) return;
    std::int32_t bits = attribute_argument(entry.getAttribute());
    if (const Colours* known = answers.find(bits, entry.getName())) {
        paint(entry, *known);
        entry.colours_decided_in = version;
        return;
    }
    lisp::TextTrace trace;
    Colours colours = colours_of(lisp::call_with_string_and_integer(*interpreter, "decide-file-color",
                                                                   entry.getName().c_str(), bits, &trace));
    bool unchanged = left_nothing(*interpreter, version);
    entry.colours_decided_in = unchanged ? version : 0;
    if (unchanged) answers.keep(bits, version, trace, colours);
    paint(entry, colours);
}

int default_sort_type() {
    lisp::LispInterpreter* interpreter = lisp::current_interpreter();
    if (!interpreter) return 0;
    return lisp::int_value(lisp::get_variable(*interpreter, "default-sort-type"));
}

CodePageSetting archive_name_code_page() {
    lisp::LispInterpreter* interpreter = lisp::current_interpreter();
    if (!interpreter) return {};
    const lisp::Cell* value = lisp::get_variable(*interpreter, "archive-name-code-page");
    if (!value) return {};
    if (lisp::is_string(value)) return {value->text, true};
    return {lisp::format_list(value), false};
}

bool archive_p(const std::string& base) {
    lisp::LispInterpreter* interpreter = lisp::current_interpreter();
    if (!interpreter || !lisp::function_exists(*interpreter, "archive-p")) return false;
    return lisp::call_with_string(*interpreter, "archive-p", base.c_str()) != nullptr;
}

}  // namespace panels::hooks
