#include "commands/regex_repeats.h"

namespace commands {

namespace {

bool is_repeat(char c) { return c == '*' || c == '+' || c == '?'; }

char merged(char a, char b) { return a == b ? a : '*'; }

// The index just past a list starting at pattern[i] == '[' (']' right after
// '[' or "[^" belongs to the list).
std::size_t list_end(std::string_view pattern, std::size_t i) {
    ++i;
    if (i < pattern.size() && pattern[i] == '^') ++i;
    if (i < pattern.size() && pattern[i] == ']') ++i;
    while (i < pattern.size() && pattern[i] != ']') ++i;
    return i < pattern.size() ? i + 1 : i;
}

}  // namespace

std::string collapse_repeats(std::string_view pattern) {
    std::string out;
    out.reserve(pattern.size());
    // An operator character where nothing precedes it to repeat (at the
    // start, after "\(" or "\|", after a leading '^') is literal.
    bool operand_before = false;
    bool last_was_repeat = false;
    for (std::size_t i = 0; i < pattern.size();) {
        char c = pattern[i];
        if (is_repeat(c) && operand_before) {
            if (last_was_repeat) {
                out.back() = merged(out.back(), c);
            } else {
                out += c;
                last_was_repeat = true;
            }
            ++i;
            continue;
        }
        last_was_repeat = false;
        if (c == '\\' && i + 1 < pattern.size()) {
            char next = pattern[i + 1];
            out.append(pattern.substr(i, 2));
            i += 2;
            operand_before = next != '(' && next != '|';
        } else if (c == '[') {
            std::size_t end = list_end(pattern, i);
            out.append(pattern.substr(i, end - i));
            i = end;
            operand_before = true;
        } else {
            out += c;
            ++i;
            // '^' where an operand could start is an anchor; what follows it
            // is taken as the matcher may take it: literal.
            operand_before = !(c == '^' && !operand_before);
        }
    }
    return out;
}

}  // namespace commands
