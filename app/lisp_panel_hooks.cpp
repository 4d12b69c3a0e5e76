#include "app/lisp_panel_hooks.h"

#include "lisp/cell.h"
#include "lisp/evaluator.h"
#include "lisp/printer.h"
#include "lisp/world_version.h"
#include "panels/file_entry.h"

namespace app {

namespace {

using Colours = LispPanelHooks::Colours;

bool is_colour(const lisp::Cell* cell) { return lisp::is_integer(cell) && cell->value >= 0 && cell->value <= 15; }

// Attribute bits fit the hooks' 32-bit integer argument.
std::int32_t attribute_argument(unsigned attribute) { return static_cast<std::int32_t>(attribute & 0xFFFF); }

Colours colours_of(const lisp::Cell* answer) {
    // Only a pair of two colour numbers means anything; other answers,
    // however odd, leave the row as it was.
    if (!lisp::is_cons(answer) || !is_colour(answer->car) || !is_colour(answer->cdr)) return {};
    return {true, answer->car->value, answer->cdr->value};
}

void paint(panels::FileEntry& entry, const Colours& colours) {
    if (!colours.set) return;
    entry.foreground = colours.foreground;
    entry.background = colours.background;
}

}  // namespace

bool LispPanelHooks::left_nothing(std::uint64_t before) const {
    return lisp::world_version() == before && !interpreter_.unwinding;
}

bool LispPanelHooks::hidden_filter_available() { return lisp::function_exists(interpreter_, "hidden-file-p"); }

// The answer of a text's tested endings is kept and used for other
// entries (see hook_answers.h); whatever the answer cell, it is turned into
// the same answer for any text the call could have been given.
bool LispPanelHooks::hidden_file_p(const std::string& name, unsigned attribute) {
    std::int32_t bits = attribute_argument(attribute);
    if (const bool* known = hidden_answers_.find(bits, name)) return *known;
    std::uint64_t version = lisp::world_version();
    lisp::TextTrace trace;
    bool hidden =
        lisp::call_with_string_and_integer(interpreter_, "hidden-file-p", name.c_str(), bits, &trace) != nullptr;
    if (left_nothing(version)) hidden_answers_.keep(bits, version, trace, hidden);
    return hidden;
}

// A sort asks again for every entry. Where the last answer for the entry
// changed nothing and nothing has changed since, the hook would answer the
// same to the same effect (the colours it set, or none): it is not asked.
void LispPanelHooks::decide_file_color(panels::FileEntry& entry) {
    std::uint64_t version = lisp::world_version();
    if (entry.colours_decided_in == version) return;
    std::int32_t bits = attribute_argument(entry.getAttribute());
    if (const Colours* known = colour_answers_.find(bits, entry.getName())) {
        paint(entry, *known);
        entry.colours_decided_in = version;
        return;
    }
    lisp::TextTrace trace;
    Colours colours = colours_of(lisp::call_with_string_and_integer(interpreter_, "decide-file-color",
                                                                   entry.getName().c_str(), bits, &trace));
    bool unchanged = left_nothing(version);
    entry.colours_decided_in = unchanged ? version : 0;
    if (unchanged) colour_answers_.keep(bits, version, trace, colours);
    paint(entry, colours);
}

int LispPanelHooks::default_sort_type() {
    return lisp::int_value(lisp::get_variable(interpreter_, "default-sort-type"));
}

bool LispPanelHooks::archive_p(const std::string& base) {
    if (!lisp::function_exists(interpreter_, "archive-p")) return false;
    return lisp::call_with_string(interpreter_, "archive-p", base.c_str()) != nullptr;
}

panels::CodePageSetting LispPanelHooks::archive_name_code_page() {
    const lisp::Cell* value = lisp::get_variable(interpreter_, "archive-name-code-page");
    if (!value) return {};
    if (lisp::is_string(value)) return {value->text, true};
    return {lisp::format_list(value), false};
}

}  // namespace app
