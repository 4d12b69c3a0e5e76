// string-match: a regular expression in the GNU default syntax matched at
// the start of a text, byte by byte. Input: pattern, a NUL byte, the text.
// Besides crashes, overruns and hangs: a match never reaches past the
// text, the double-byte escaping never drops a byte, and a pattern that is
// plain text (no operator byte) matches itself.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "commands/string_match.h"
#include "fuzz/fuzz_support.h"
#include "util/dbcs.h"

namespace {

// Plain text: no operator byte standing as a character of its own, and
// every lead byte followed by a valid second byte (which may be any byte,
// '\\' and '[' included: those are the ones the escaping is for).
bool plain(std::string_view pattern) {
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (util::is_lead_byte(pattern[i])) {
            if (i + 1 >= pattern.size()) return false;
            auto trail = static_cast<unsigned char>(pattern[++i]);
            if (trail < 0x40 || trail == 0x7F || trail > 0xFC) return false;
            continue;
        }
        if (std::string_view("\\[]^$.*+?").find(pattern[i]) != std::string_view::npos) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static lisp::Handler string_match = fuzzsupport::builtin("string-match");
    fuzzsupport::TwoTexts input = fuzzsupport::two_texts(data, size);
    std::string_view pattern = input.first;
    std::string_view text = input.second;

    std::string escaped = commands::escape_double_byte(pattern);
    if (escaped.size() < pattern.size()) __builtin_trap();
    commands::RegexMatch match = commands::match_at_start(pattern, text);
    if (match.length < 0 || static_cast<std::size_t>(match.length) > text.size()) __builtin_trap();
    if (!pattern.empty() && plain(pattern)) {
        commands::RegexMatch self = commands::match_at_start(pattern, pattern);
        if (!self.compiled || static_cast<std::size_t>(self.length) != pattern.size()) __builtin_trap();
    }
    fuzzsupport::call(string_match, {fuzzsupport::string_cell(pattern), fuzzsupport::string_cell(text)});
    fuzzsupport::collect();
    return 0;
}
