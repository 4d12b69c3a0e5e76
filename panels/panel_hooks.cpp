#include "panels/panel_hooks.h"

#include <array>
#include <cstddef>
#include <cstdint>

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

// The answers of a hook whose call never looked at the name it was given
// and changed nothing: while nothing has changed since, an entry with the
// same attribute bits would get the same answer to the same effect, so it
// is not asked. A plain file, the most common entry, then costs one call
// per read instead of one per entry.
template <typename Answer>
class AnswersByAttribute {
public:
    const Answer* find(std::int32_t attribute) const {
        std::uint64_t version = lisp::world_version();
        for (const Slot& slot : slots_)
            if (slot.version == version && slot.attribute == attribute) return &slot.answer;
        return nullptr;
    }
    void keep(std::int32_t attribute, std::uint64_t version, const Answer& answer) {
        slots_[next_++ % slots_.size()] = {version, attribute, answer};
    }

private:
    struct Slot {
        std::uint64_t version = 0;  // never a world version
        std::int32_t attribute = 0;
        Answer answer{};
    };
    std::array<Slot, 8> slots_{};
    std::size_t next_ = 0;
};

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

bool hidden_file_p(const std::string& name, unsigned attribute) {
    static AnswersByAttribute<bool> answers;
    lisp::LispInterpreter* interpreter = lisp::current_interpreter();
    if (!interpreter) return false;
    std::int32_t bits = attribute_argument(attribute);
    if (const bool* known = answers.find(bits)) return *known;
    std::uint64_t version = lisp::world_version();
    bool name_seen = true;
    bool hidden = lisp::call_with_string_and_integer(*interpreter, "hidden-file-p", name.c_str(), bits, &name_seen) !=
                  nullptr;
    if (!name_seen && left_nothing(*interpreter, version)) answers.keep(bits, version, hidden);
    return hidden;
}

// A sort asks again for every entry. Where the last answer for the entry
// changed nothing and nothing has changed since, the hook would answer the
// same to the same effect (the colours it set, or none): it is not asked.
void decide_file_color(FileEntry& entry) {
    static AnswersByAttribute<Colours> answers;
    lisp::LispInterpreter* interpreter = lisp::current_interpreter();
    if (!interpreter) return;
    std::uint64_t version = lisp::world_version();
    if (entry.colours_decided_in == version) return;
    std::int32_t bits = attribute_argument(entry.getAttribute());
    if (const Colours* known = answers.find(bits)) {
        paint(entry, *known);
        entry.colours_decided_in = version;
        return;
    }
    bool name_seen = true;
    Colours colours = colours_of(lisp::call_with_string_and_integer(*interpreter, "decide-file-color",
                                                                   entry.getName().c_str(), bits, &name_seen));
    bool unchanged = left_nothing(*interpreter, version);
    entry.colours_decided_in = unchanged ? version : 0;
    if (unchanged && !name_seen) answers.keep(bits, version, colours);
    paint(entry, colours);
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
