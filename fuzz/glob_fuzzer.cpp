// The glob compiler and matcher. Input: pattern text, a NUL byte, the name.
// Besides looking for crashes, overruns and hangs, short inputs are checked
// against a second, deliberately plain matcher written from the rules (no
// memo, no shortcuts), so the remembered states of the real one can never
// change an answer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "builtins/glob.h"
#include "fuzz/fuzz_support.h"
#include "util/dbcs.h"

namespace {

using builtins::GlobToken;
namespace tok = builtins::glob_token;

// One character of a name: its value, and how many bytes it takes. Value 0 with size 0 stands for
// the end of the text.
struct Char {
    unsigned value;
    std::size_t size;
};

// The bytes 82 A0 (hex) give the value 82A0 and size 2. A lead byte with nothing after it counts
// as a single character, so the read stays inside the text.
Char char_at(std::string_view s, std::size_t i) {
    if (i >= s.size()) return {0, 0};
    auto b = static_cast<unsigned char>(s[i]);
    if (util::is_lead_byte(b) && i + 1 < s.size()) return {b * 256U + static_cast<unsigned char>(s[i + 1]), 2};
    return {b, 1};
}

// Past the last token the answer is kEnd, so the look-ahead to j + 1 and k + 2 below needs no
// bounds checks.
GlobToken at(const std::vector<GlobToken>& q, std::size_t j) { return j < q.size() ? q[j] : tok::kEnd; }

// Whether the name from byte i on fits the tokens from j on. Each step handles one token and
// leaves the rest to a recursive call.
bool plain_match(std::string_view s, std::size_t i, const std::vector<GlobToken>& q, std::size_t j) {
    GlobToken t = at(q, j);
    if (i >= s.size() && (t == tok::kEnd || (t == tok::kAnySequence && at(q, j + 1) == tok::kEnd))) return true;
    Char c = char_at(s, i);
    if (t == c.value) return plain_match(s, i + c.size, q, j + 1);
    // The name is used up but tokens remain. The branches below can therefore count on a character
    // being there.
    if (c.value == 0) return false;
    if (t == tok::kAnyOne) return plain_match(s, i + c.size, q, j + 1);
    // A star stands for nothing, for just this character, or for this one and more. With *B on AB
    // the first try sets B against A and fails; the second sets B against B and matches.
    if (t == tok::kAnySequence)
        return plain_match(s, i, q, j + 1) || plain_match(s, i + c.size, q, j + 1) || plain_match(s, i + c.size, q, j);
    if (t == tok::kClassOpen) {
        std::size_t k = j + 1;
        bool negated = at(q, k) == '^';
        if (negated) ++k;
        bool hit = false;
        // A leading dash with a token after it is a range open at the bottom: [-C] takes
        // everything up to C.
        if (at(q, k) == '-' && at(q, k + 1) != tok::kClassClose && at(q, k + 1) != tok::kEnd) {
            hit = c.value <= at(q, k + 1);
            k += 2;
        }
        for (; at(q, k) != tok::kClassClose; ++k) {
            if (at(q, k) == tok::kEnd) return false;
            // A dash right before the closing bracket is open at the top: [A-] takes everything
            // from A on. A full range such as [A-C] is handled next, where B (66) lies between 65
            // and 67.
            if (at(q, k + 1) == '-' && at(q, k + 2) == tok::kClassClose) {
                hit = hit || c.value >= at(q, k);
                k += 1;
            } else if (at(q, k + 1) == '-' && at(q, k + 2) != tok::kEnd) {
                hit = hit || (at(q, k) <= c.value && c.value <= at(q, k + 2));
                k += 2;
            } else {
                hit = hit || at(q, k) == c.value;
            }
        }
        return hit != negated && plain_match(s, i + c.size, q, k + 1);
    }
    if (t == tok::kAlternativesOpen) {
        std::size_t close = j + 1;
        while (at(q, close) != tok::kAlternativesClose) {
            if (at(q, close) == tok::kEnd) return false;
            ++close;
        }
        std::size_t k = j + 1;
        for (;;) {
            std::size_t si = i, p = k;
            bool equal = true;
            for (; !tok::is_operator(at(q, p)) && at(q, p) != tok::kEnd; ++p) {
                Char d = char_at(s, si);
                if (d.value != at(q, p)) {
                    equal = false;
                    break;
                }
                si += d.size;
            }
            // The first alternative that fits is final, and later ones are not tried even if the
            // rest then fails: {A,AB}C does not match ABC, because after A the C meets B.
            if (equal) return plain_match(s, si, q, close + 1);
            while (p < close && at(q, p) != tok::kSeparator) ++p;
            if (p >= close) return false;
            k = p + 1;
        }
    }
    return false;
}

// Only the name is put in upper case here; the tokens are used as the compiler left them. A
// pattern that starts with a star passes over names with a leading dot, but the other patterns
// still get their turn.
bool plain_glob(const builtins::Glob& glob, std::string name) {
    util::to_upper_dbcs(name);
    for (const auto& pattern : glob.patterns()) {
        if (pattern.tokens.front() == tok::kAnySequence && !name.empty() && name[0] == '.') continue;
        if (plain_match(name, 0, pattern.tokens, 0)) return true;
    }
    return false;
}

}  // namespace

// Fetching the handler first also sets up the interpreter and with it the lead-byte table, which
// has to be filled before a pattern is compiled.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static lisp::Handler glob_match = fuzzsupport::builtin("glob-match");
    fuzzsupport::TwoTexts input = fuzzsupport::two_texts(data, size);
    std::string_view pattern = input.first;
    std::string_view name = input.second;

    builtins::Glob glob(pattern);
    if (glob.ok()) {
        bool answer = glob.match(name);
        int stars = 0;
        for (const auto& p : glob.patterns()) stars += p.stars;
        // The plain matcher tries up to three ways at each star and remembers nothing, so its time
        // grows steeply with stars and name length; the limits keep it affordable.
        if (name.size() <= 24 && stars <= 6 && answer != plain_glob(glob, std::string(name))) __builtin_trap();
    }
    // Runs for refused patterns too, so that the built-in also meets those.
    fuzzsupport::call(glob_match, {fuzzsupport::string_cell(pattern), fuzzsupport::string_cell(name)});
    fuzzsupport::collect();
    return 0;
}
