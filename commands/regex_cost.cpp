#include "commands/regex_cost.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace commands {

namespace {

constexpr std::size_t kCap = kMaxRegexCompileCost + 1;

std::size_t capped(std::size_t n) { return std::min(n, kCap); }

// One nesting level: its cost so far and that of its last operand, which a
// following operator applies to.
struct Level {
    std::size_t total = 0;
    std::size_t last = 0;
    bool has_operand = false;
    bool last_has_anchor = false;
    bool has_anchor = false;

    void operand(std::size_t cost, bool anchor) {
        last = capped(cost);
        total = capped(total + last);
        has_operand = true;
        last_has_anchor = anchor;
        has_anchor = has_anchor || anchor;
    }
    void repeat(char op) {
        if (!has_operand) {  // nothing to repeat: the character is literal
            operand(0, false);
            return;
        }
        total -= last;
        if (op != '+') last = capped(last + 1);
        // Copies of an operand holding an anchor multiply the closures the
        // matcher computes: three nested '+' over "\b" take minutes.
        else if (last_has_anchor) last = capped(16 * last + 1);
        else last = capped(2 * last + 1);
        total = capped(total + last);
    }
    void alternative() {
        total = capped(total + 1);
        has_operand = false;
    }
};

// The index just past a bracket expression starting at pattern[i] == '['.
std::size_t skip_bracket(std::string_view pattern, std::size_t i) {
    ++i;
    if (i < pattern.size() && pattern[i] == '^') ++i;
    if (i < pattern.size() && pattern[i] == ']') ++i;
    while (i < pattern.size() && pattern[i] != ']') ++i;
    return std::min(i + 1, pattern.size());
}

}  // namespace

std::size_t compile_cost(std::string_view pattern) {
    constexpr std::size_t kGroupCost = 1;
    std::vector<Level> levels(1);
    for (std::size_t i = 0; i < pattern.size();) {
        char c = pattern[i];
        if (c == '\\' && i + 1 < pattern.size()) {
            char next = pattern[i + 1];
            i += 2;
            bool anchor = std::string_view("bB<>`'").find(next) != std::string_view::npos;
            if (next == '(') {
                levels.emplace_back();
            } else if (next == ')' && levels.size() > 1) {
                std::size_t group = levels.back().total + kGroupCost;
                bool group_anchor = levels.back().has_anchor;
                levels.pop_back();
                levels.back().operand(group, group_anchor);
            } else if (next == '|') {
                levels.back().alternative();
            } else {
                levels.back().operand(anchor ? 1 : 0, anchor);
            }
        } else if (c == '*' || c == '+' || c == '?') {
            levels.back().repeat(c);
            ++i;
        } else if (c == '[') {
            i = skip_bracket(pattern, i);
            levels.back().operand(0, false);
        } else if (c == '^' || c == '$') {
            levels.back().operand(1, true);
            ++i;
        } else {
            levels.back().operand(0, false);
            ++i;
        }
    }
    std::size_t cost = 0;
    for (const Level& level : levels) cost = capped(cost + level.total);
    return cost;
}

}  // namespace commands
