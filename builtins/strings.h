// String functions: concatenation, formatting, case conversion, substrings,
// searching, comparing, and splitting a command line into words. Texts are
// code page 932 bytes; positions and lengths count bytes, and no result
// splits a double-byte character unless the function says how.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lisp/builtin.h"

namespace builtins {

extern const lisp::BuiltinEntry kStringBuiltins[26];

// The words of a command line: spaces (byte 32 only) separate words outside
// double quotation marks; a quotation mark switches quoting and is dropped;
// two in a row give one and leave the quoting as it was.
struct SplitWords {
    std::vector<std::string> words;
    bool unbalanced = false;  // the text ended inside a quotation
};
SplitWords split_words(std::string_view text);

}  // namespace builtins
