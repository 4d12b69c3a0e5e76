// The path helpers of util/path.h on any text. Besides crashes, overruns and
// hangs, each keeps its promise:
// - to_slash and to_backslash change no length, leave no separator of the
//   other kind standing alone, and touch no byte inside a double-byte
//   character;
// - add_slash leaves a separator of its own at the end (unless the text
//   ends in a lone lead byte), remove_slash takes
//   at most one byte and never from a text of three bytes or fewer;
// - file_name_part points at a character start, with no separator after it;
// - full_path answers an absolute path (or nothing when the current
//   directory cannot be read).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "util/dbcs.h"
#include "util/path.h"

namespace {

bool is_separator(char c) { return c == '/' || c == '\\' || c == ':'; }

// True when text[i] starts a character (it is not the second byte of a pair).
bool starts_character(std::string_view text, std::size_t i) { return i == 0 || !util::ends_in_lead_byte(text, i); }

void check_slashes(std::string_view input) {
    std::string slashed(input), backslashed(input);
    util::to_slash(slashed);
    util::to_backslash(backslashed);
    if (slashed.size() != input.size() || backslashed.size() != input.size()) __builtin_trap();
    for (std::size_t i = 0; i < input.size(); ++i) {
        bool alone = starts_character(input, i);
        if (!alone && (slashed[i] != input[i] || backslashed[i] != input[i])) __builtin_trap();
        if (alone && (slashed[i] == '\\' || backslashed[i] == '/')) __builtin_trap();
    }
}

void check_trailing_separator(std::string_view input) {
    std::string added(input);
    util::add_slash(added);
    if (added.empty() || (added.back() != '/' && added.back() != '\\')) __builtin_trap();
    // After a lone lead byte at the end (no conversion makes one) the new
    // separator pairs with it; any other text gets a separator of its own.
    bool dangling_lead = util::ends_in_lead_byte(input, input.size());
    if (!dangling_lead && !starts_character(added, added.size() - 1)) __builtin_trap();
    std::string removed(input);
    bool changed = util::remove_slash(removed);
    if (input.size() <= 3 && changed) __builtin_trap();
    if (removed.size() + (changed ? 1 : 0) != input.size()) __builtin_trap();
}

void check_name_part(std::string_view input) {
    std::size_t part = util::file_name_part(input);
    if (part > input.size() || (part < input.size() && !starts_character(input, part))) __builtin_trap();
    for (std::size_t i = part; i < input.size(); ++i)
        if (is_separator(input[i]) && starts_character(input, i)) __builtin_trap();
    std::string_view name = input.substr(part);
    if (!util::has_suffix_ignore_case(input, name) || !util::has_prefix_ignore_case(input, input.substr(0, part)))
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::interpreter();  // the lead-byte table
    std::string_view input(reinterpret_cast<const char*>(data), size);
    input = input.substr(0, input.find('\0'));
    check_slashes(input);
    check_trailing_separator(input);
    check_name_part(input);
    std::string full = util::full_path(input);
    if (!full.empty() && full[0] != '/') __builtin_trap();
    return 0;
}
