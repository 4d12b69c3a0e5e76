// omit-period and the other path-string built-ins on any text. The
// normalised path never grows, and for well-formed code page 932 text a
// second normalisation changes nothing.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "util/dbcs.h"
#include "util/path.h"

namespace {

// Every lead byte is followed by a valid second byte.
bool well_formed(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!util::is_lead_byte(text[i])) continue;
        if (i + 1 >= text.size()) return false;
        auto second = static_cast<unsigned char>(text[++i]);
        if (second < 0x40 || second == 0x7F || second > 0xFC) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const char* const kNames[] = {"omit-period", "basename", "delete-last-name", "delete-last-sep",
                                         "add-last-sep", "toslash", "tobslash"};
    static lisp::Handler handlers[7] = {};
    if (!handlers[0])
        for (int i = 0; i < 7; ++i) handlers[i] = fuzzsupport::builtin(kNames[i]);

    std::string_view input(reinterpret_cast<const char*>(data), size);
    input = input.substr(0, input.find('\0'));

    std::string once(input);
    util::normalize_path(once);
    if (once.size() > input.size()) __builtin_trap();
    if (well_formed(input)) {
        std::string twice = once;
        util::normalize_path(twice);
        if (twice != once) __builtin_trap();
    }

    lisp::Cell* text = fuzzsupport::string_cell(input);
    for (lisp::Handler handler : handlers) {
        lisp::Cell* result = fuzzsupport::call(handler, {text});
        if (!lisp::is_string(result)) __builtin_trap();
    }
    fuzzsupport::collect();
    return 0;
}
