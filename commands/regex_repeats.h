// Runs of repetition operators folded into one. "x?+", "x*+?" or "x++"
// match what "x*" or "x+" match, but the GNU matcher compiles each operator
// of a run over the copies the ones before it made: "z???????++???++??++"
// takes seconds, a few more operators take hours.
#pragma once

#include <string>
#include <string_view>

namespace commands {

// The pattern (default Emacs syntax, bytes as the matcher sees them) with
// every run of '*', '+' and '?' that follows an operand replaced by the one
// operator that matches the same: '+' for a run of '+', '?' for a run of
// '?', '*' otherwise. Escaped characters, lists and an operator character
// standing where it is literal are left as they are.
std::string collapse_repeats(std::string_view pattern);

}  // namespace commands
