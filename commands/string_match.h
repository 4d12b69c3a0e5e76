// string-match: does a regular expression match at the start of a string?
//
// Patterns use the GNU default (Emacs) syntax: \( \) groups, \| alternation,
// * + ? operators, [...] lists. Texts are code page 932 bytes and are
// matched byte by byte whatever the locale; a double-byte character whose
// second byte is '\\' or '[' is escaped so that it matches itself.
#pragma once

#include <string>
#include <string_view>

#include "lisp/builtin.h"

namespace commands {

struct RegexMatch {
    bool compiled = false;  // false: the pattern is not a valid expression
    bool too_large = false; // refused before compiling: see regex_cost.h
    int length = 0;         // bytes matched from the start; 0 for no match
};

RegexMatch match_at_start(std::string_view pattern, std::string_view text);

// The pattern with the second byte of each double-byte character that is
// '\\' or '[' preceded by a backslash.
std::string escape_double_byte(std::string_view pattern);

extern const lisp::BuiltinEntry kStringMatchCommands[1];

}  // namespace commands
