#include "builtins/glob.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "builtins/family.h"
#include "lisp/message.h"
#include "util/dbcs.h"

namespace builtins {

using namespace glob_token;

namespace {

GlobToken literal(unsigned char byte) { return byte; }

// One pattern (no spaces) into tokens; false when it is invalid: a ] or }
// with nothing open, or a class or alternatives still open at the end.
bool compile_pattern(std::string_view text, Glob::Pattern& out) {
    std::vector<GlobToken> tokens;
    bool class_open = false;
    bool alternatives_open = false;
    int stars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto byte = static_cast<unsigned char>(text[i]);
        bool has_next = i + 1 < text.size();
        if (util::is_lead_byte(byte) && has_next) {
            tokens.push_back(static_cast<GlobToken>(byte * 256 + static_cast<unsigned char>(text[++i])));
            continue;
        }
        if (byte == '\\' && has_next) {  // the byte as written: no case folding, never an operator
            tokens.push_back(literal(static_cast<unsigned char>(text[++i])));
            continue;
        }
        switch (byte) {
        case '*':
            tokens.push_back(kAnySequence);
            ++stars;
            break;
        case '?': tokens.push_back(kAnyOne); break;
        case '[':
            tokens.push_back(kClassOpen);
            class_open = true;
            break;
        case ']':
            if (!class_open) return false;
            tokens.push_back(kClassClose);
            class_open = false;
            break;
        case '{':
            tokens.push_back(kAlternativesOpen);
            alternatives_open = true;
            break;
        case '}':
            if (!alternatives_open) return false;
            tokens.push_back(kAlternativesClose);
            alternatives_open = false;
            break;
        case ',': tokens.push_back(alternatives_open ? kSeparator : literal(byte)); break;
        default: tokens.push_back(literal(util::ascii_upper(byte))); break;
        }
    }
    if (class_open || alternatives_open) return false;
    tokens.push_back(kEnd);
    out.tokens = std::move(tokens);
    out.stars = stars;
    return true;
}

// Matches one upper-cased subject against one pattern. The rules are those
// of a plain backtracking match; states (subject position, token position)
// reached at a * are remembered, which changes no answer but keeps patterns
// with several stars from taking exponential time.
class Matcher {
public:
    Matcher(std::string_view subject, const Glob::Pattern& pattern)
        : s_(subject), q_(pattern.tokens) {
        if (pattern.stars >= 2) memo_.assign((s_.size() + 1) * q_.size(), 0);
    }

    bool run() { return at(0, 0); }

private:
    struct Character {
        unsigned value;   // 0 at the end of the subject
        std::size_t size; // bytes it takes
    };

    GlobToken token(std::size_t j) const { return j < q_.size() ? q_[j] : kEnd; }

    Character character(std::size_t i) const {
        if (i >= s_.size()) return {0, 0};
        auto byte = static_cast<unsigned char>(s_[i]);
        if (util::is_lead_byte(byte) && i + 1 < s_.size())
            return {byte * 256U + static_cast<unsigned char>(s_[i + 1]), 2};
        return {byte, 1};
    }

    bool at(std::size_t i, std::size_t j) {
        const GlobToken t = token(j);
        if (i >= s_.size() && (t == kEnd || (t == kAnySequence && token(j + 1) == kEnd))) return true;
        const Character c = character(i);
        if (t == c.value) return at(i + c.size, j + 1);
        if (c.value == 0) return false;
        switch (t) {
        case kAnyOne: return at(i + c.size, j + 1);
        case kAnySequence: return star(i, j, c);
        case kClassOpen: return in_class(i, j, c);
        case kAlternativesOpen: return alternatives(i, j);
        default: return false;
        }
    }

    // The star takes nothing, takes c, or takes c and more, tried in order.
    bool star(std::size_t i, std::size_t j, Character c) {
        std::uint8_t* seen = memo_.empty() ? nullptr : &memo_[i * q_.size() + j];
        if (seen && *seen) return *seen == 2;
        bool result = at(i, j + 1) || at(i + c.size, j + 1) || at(i + c.size, j);
        if (seen) *seen = result ? 2 : 1;
        return result;
    }

    // [ ... ]: ^ first negates; x-y is a range of token values; a - first
    // is open at the bottom and a - last open at the top.
    bool in_class(std::size_t i, std::size_t j, Character c) {
        std::size_t k = j + 1;
        bool negated = token(k) == '^';
        if (negated) ++k;
        bool hit = false;
        if (token(k) == '-' && token(k + 1) != kClassClose && token(k + 1) != kEnd) {
            hit = c.value <= token(k + 1);
            k += 2;
        }
        while (token(k) != kClassClose) {
            const GlobToken x = token(k);
            if (x == kEnd) return false;
            if (token(k + 1) == '-' && token(k + 2) == kClassClose) {
                hit = hit || c.value >= x;
                k += 2;
            } else if (token(k + 1) == '-' && token(k + 2) != kEnd) {
                hit = hit || (x <= c.value && c.value <= token(k + 2));
                k += 3;
            } else {
                hit = hit || x == c.value;
                ++k;
            }
        }
        return hit != negated && at(i + c.size, k + 1);
    }

    // { a , b }: the first alternative whose literal run equals the text at
    // i is taken and never reconsidered; an empty one is always taken.
    bool alternatives(std::size_t i, std::size_t j) {
        std::size_t close = j + 1;
        while (token(close) != kAlternativesClose) {
            if (token(close) == kEnd) return false;
            ++close;
        }
        for (std::size_t k = j + 1;;) {
            std::size_t si = i;
            std::size_t p = k;
            bool equal = true;
            for (; !is_operator(token(p)) && token(p) != kEnd; ++p) {
                const Character c = character(si);
                if (c.value != token(p)) {
                    equal = false;
                    break;
                }
                si += c.size;
            }
            if (equal) return at(si, close + 1);
            while (p < close && token(p) != kSeparator) ++p;
            if (p >= close) return false;
            k = p + 1;
        }
    }

    std::string_view s_;
    const std::vector<GlobToken>& q_;
    std::vector<std::uint8_t> memo_;  // per state: 0 not yet known, 1 no match, 2 match
};

Cell* bi_glob_match(LispInterpreter&, Cell* args, int) {
    Cell* pattern = lisp::car(args);
    Cell* name = lisp::car(lisp::cdr(args));
    if (!lisp::is_string(pattern) || !lisp::is_string(name) || !pattern->text || !name->text) {
        lisp::lisp_message(1, "(glob-match <globstring> <string>)\n");
        return nullptr;
    }
    Glob glob(pattern->text);
    if (!glob.ok()) {
        lisp::lisp_message(1, "glob-match: failed to compile\n");
        return nullptr;
    }
    return glob.match(name->text) ? lisp::t_cell() : nullptr;
}

}  // namespace

// Every single space separates two patterns, so two spaces in a row enclose
// an empty pattern, which matches only the empty name.
Glob::Glob(std::string_view text) {
    if (text.size() > kMaxPatternText) return;
    const std::size_t counted = 1 + static_cast<std::size_t>(std::count(text.begin(), text.end(), ' '));
    bool all_compiled = true;
    for (std::size_t start = 0;;) {
        std::size_t space = std::min(text.find(' ', start), text.size());
        Pattern pattern;
        if (!compile_pattern(text.substr(start, space - start), pattern)) all_compiled = false;
        patterns_.push_back(std::move(pattern));
        if (space == text.size()) break;
        start = space + 1;
    }
    if (patterns_.size() != counted) {
        lisp::lisp_message(1, "Globbing: Internal error\n");
        all_compiled = false;
    }
    ok_ = all_compiled;
}

bool Glob::match(std::string_view name) const {
    name = name.substr(0, name.find('\0'));
    if (name.size() > kMaxName) return false;
    std::array<char, kMaxName + 1> buffer{};
    std::copy(name.begin(), name.end(), buffer.begin());
    util::to_upper_dbcs(buffer.data());
    const std::string_view subject(buffer.data(), name.size());
    for (const Pattern& pattern : patterns_) {
        if (pattern.tokens.empty()) continue;
        if (pattern.tokens.front() == kAnySequence && subject.starts_with('.')) continue;
        if (Matcher(subject, pattern).run()) return true;
    }
    return false;
}

const BuiltinEntry kGlobBuiltins[1] = {
    {"glob-match", FunctionKind::Builtin, 2, bi_glob_match, lisp::kRepeatable | lisp::kBorrowsArguments},
};

}  // namespace builtins
