// What a pattern costs the GNU matcher to compile. Two things make compiling
// slow: the operand of every '+' is copied (x+ becomes x x*), so nested
// '+' double the pattern each time (runs of operators are folded first, see
// regex_repeats.h), and every repetition, group and
// alternative adds empty transitions whose closures take time quadratic in
// their number; copies of an anchor ("\b", "^") inside a repetition are
// far worse. Plain characters cost next to nothing. A pattern is measured
// first and refused beyond a cost no real pattern reaches (at the limit,
// compiling takes well under a second; thirty nested groups, each followed
// by '+', would take hours).
#pragma once

#include <cstddef>
#include <string_view>

namespace commands {

constexpr std::size_t kMaxRegexCompileCost = 1000;

// The number of repetitions, groups and alternatives of a pattern in the
// default (Emacs) syntax once every '+' is copied out; saturates a little
// above kMaxRegexCompileCost.
std::size_t compile_cost(std::string_view pattern);

}  // namespace commands
