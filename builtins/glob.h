// Wildcard patterns for file names: a Glob holds one or more patterns
// (separated by single spaces in its text) compiled into 16-bit tokens, and
// answers whether a name fits any of them.
//
// Matching ignores the case of ASCII letters, takes a double-byte character
// as one character, and a pattern beginning with * never matches a name
// beginning with a dot.
//
// Tokens: a single byte is its value (lower-case ASCII letters raised to
// upper case unless escaped with a backslash); a double-byte character is
// lead * 256 + second byte; the operators are 256 + their character, so
// exactly the tokens whose high byte is 1 (double-byte lead bytes are 0x81
// and above); 0 ends a pattern.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "lisp/builtin.h"

namespace builtins {

using GlobToken = std::uint16_t;

namespace glob_token {
constexpr GlobToken kEnd = 0;
constexpr GlobToken kAnySequence = 256 + '*';
constexpr GlobToken kAnyOne = 256 + '?';
constexpr GlobToken kClassOpen = 256 + '[';
constexpr GlobToken kClassClose = 256 + ']';
constexpr GlobToken kAlternativesOpen = 256 + '{';
constexpr GlobToken kAlternativesClose = 256 + '}';
constexpr GlobToken kSeparator = 256 + ',';
inline bool is_operator(GlobToken t) { return (t >> 8) == 1; }
}  // namespace glob_token

class Glob {
public:
    // Names longer than this never match (the subject buffer of a match
    // holds 259 bytes of text).
    static constexpr std::size_t kMaxName = 259;
    // Pattern texts longer than this do not compile; this bounds the
    // recursion of a match.
    static constexpr std::size_t kMaxPatternText = 4095;

    explicit Glob(std::string_view text);

    // True when every pattern compiled.
    bool ok() const { return ok_; }
    bool match(std::string_view name) const;

    struct Pattern {
        std::vector<GlobToken> tokens;  // ends with kEnd; empty when the pattern did not compile
        int stars = 0;                  // number of * tokens
    };
    const std::vector<Pattern>& patterns() const { return patterns_; }

private:
    std::vector<Pattern> patterns_;
    bool ok_ = false;
};

extern const lisp::BuiltinEntry kGlobBuiltins[1];

}  // namespace builtins
