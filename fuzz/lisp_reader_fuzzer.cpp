// The reader and the printers on any text, read the way load does: one
// expression after another until a syntax error or the end. Besides crashes,
// overruns and hangs, every expression holding no string must read back
// from its printed form as an equal tree (strings are printed without
// escapes, so they do not read back). lisp-parser gets the text too. (The
// debug tree printer writes to the error stream and is left out.)
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "lisp/printer.h"
#include "lisp/reader.h"
#include "lisp/tokenizer.h"

namespace {

// No string, and shallow enough that the printer shows all of it.
bool prints_readably(const lisp::Cell* x) {
    std::vector<std::pair<const lisp::Cell*, int>> work{{x, 0}};
    while (!work.empty()) {
        auto [c, depth] = work.back();
        work.pop_back();
        if (!c) continue;
        if (c->type == lisp::CellType::String || depth >= lisp::kMaxPrintDepth - 1) return false;
        if (c->type != lisp::CellType::Cons) continue;
        work.emplace_back(c->car, depth + 1);
        work.emplace_back(c->cdr, depth);  // the printer shows a cdr chain at one level
    }
    return true;
}

bool trees_equal(const lisp::Cell* a, const lisp::Cell* b) {
    static lisp::Handler equal = fuzzsupport::builtin("equal");
    // Copies: equal only looks, but its arguments are pool cells.
    return fuzzsupport::call(equal, {const_cast<lisp::Cell*>(a), const_cast<lisp::Cell*>(b)}) != nullptr;
}

void check_round_trip(lisp::LispInterpreter& interpreter, const lisp::Cell* x) {
    if (!prints_readably(x)) return;
    std::string printed = lisp::format_list(x);
    bool trailing = false;
    lisp::Cell* again = lisp::read_from_string(interpreter, printed.c_str(), &trailing);
    if (interpreter.parse_error || trailing || !trees_equal(x, again)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static lisp::Handler print_list = fuzzsupport::builtin("_print-list");
    static lisp::Handler lisp_parser = fuzzsupport::builtin("lisp-parser");
    lisp::LispInterpreter& interpreter = fuzzsupport::interpreter();
    std::string text(reinterpret_cast<const char*>(data), size);
    text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));

    lisp::Tokenizer tokens(text.c_str());
    interpreter.current_tokenizer = &tokens;
    for (int n = 0; n < 64; ++n) {
        lisp::Cell* x = lisp::read_expression(interpreter);
        if (interpreter.parse_error) break;
        interpreter.current_tokenizer = nullptr;
        check_round_trip(interpreter, x);
        fuzzsupport::call(print_list, {x});
        interpreter.current_tokenizer = &tokens;
        if (tokens.at_end()) break;
    }
    interpreter.current_tokenizer = nullptr;

    // lisp-parser is a special form: its argument is evaluated, so quote it.
    lisp::Cell* quoted = lisp::make_cons(interpreter, lisp::make_symbol(interpreter, "quote", 5),
                                         lisp::make_cons(interpreter, fuzzsupport::string_cell(text), nullptr));
    lisp_parser(interpreter, lisp::make_cons(interpreter, quoted, nullptr), 1);
    fuzzsupport::collect();
    return 0;
}
