// string-split: the word splitter directly and through the built-in (which
// concatenates its arguments first; the input is cut into up to three
// arguments at NUL bytes). Text without quotation marks must split exactly
// as a plain split at spaces does.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "builtins/strings.h"
#include "fuzz/fuzz_support.h"

namespace {

std::vector<std::string> split_at_spaces(std::string_view text) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') ++i;
        std::size_t start = i;
        while (i < text.size() && text[i] != ' ') ++i;
        if (i > start) words.emplace_back(text.substr(start, i - start));
    }
    return words;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static lisp::Handler string_split = fuzzsupport::builtin("string-split");
    std::string_view input(reinterpret_cast<const char*>(data), size);

    builtins::SplitWords split = builtins::split_words(input);
    std::size_t bytes = 0;
    for (const std::string& word : split.words) bytes += word.size();
    if (bytes > input.size()) __builtin_trap();
    if (input.find('"') == std::string_view::npos && (split.unbalanced || split.words != split_at_spaces(input)))
        __builtin_trap();

    std::vector<lisp::Cell*> args;
    for (std::size_t start = 0; start <= input.size() && args.size() < 3;) {
        std::size_t nul = std::min(input.find('\0', start), input.size());
        args.push_back(lisp::make_string(fuzzsupport::interpreter(), input.substr(start, nul - start)));
        start = nul + 1;
    }
    lisp::Cell* list = nullptr;
    for (auto it = args.rbegin(); it != args.rend(); ++it)
        list = lisp::make_cons(fuzzsupport::interpreter(), *it, list);
    string_split(fuzzsupport::interpreter(), list, static_cast<int>(args.size()));
    fuzzsupport::collect();
    return 0;
}
