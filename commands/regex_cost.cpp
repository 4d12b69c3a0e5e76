#include "commands/regex_cost.h"

#include <algorithm>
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

    void operand(std::size_t cost) {
        last = capped(cost);
        total = capped(total + last);
        has_operand = true;
    }
    void repeat(char op) {
        if (!has_operand) {  // nothing to repeat: the character is literal
            operand(0);
            return;
        }
        total -= last;
        last = capped(op == '+' ? 2 * last + 1 : last + 1);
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
            if (next == '(') {
                levels.emplace_back();
            } else if (next == ')' && levels.size() > 1) {
                std::size_t group = levels.back().total + kGroupCost;
                levels.pop_back();
                levels.back().operand(group);
            } else if (next == '|') {
                levels.back().alternative();
            } else {
                levels.back().operand(0);
            }
        } else if (c == '*' || c == '+' || c == '?') {
            levels.back().repeat(c);
            ++i;
        } else if (c == '[') {
            i = skip_bracket(pattern, i);
            levels.back().operand(0);
        } else {
            levels.back().operand(0);
            ++i;
        }
    }
    std::size_t cost = 0;
    for (const Level& level : levels) cost = capped(cost + level.total);
    return cost;
}

}  // namespace commands
