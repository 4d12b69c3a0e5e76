// sprintf's formatter. The first input byte chooses the mode:
// - even: the rest is a raw format (up to a NUL) followed by arguments, each
//   a kind byte and its bytes; looks for crashes, overruns and hangs, and
//   checks the limits every result keeps;
// - odd: the rest describes conversions with arguments that fit them, built
//   into a format that the C library's snprintf must format identically.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "builtins/format.h"
#include "fuzz/fuzz_support.h"

namespace {

// Turns fuzz bytes into formatter calls and traps when a result breaks a rule. Both modes draw on
// one Bytes cursor, so the order of reads decides what each byte means. One path decodes a format
// and loose arguments, then runs the formatter directly and through its Lisp built-in; the other
// joins up to four pieces and compares one formatter call with snprintf's output for each piece.
class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return pos_ >= size_; }
    // Past the end this gives 0 and the cursor stays put, so short input still decodes: word()
    // over the lone byte 0x01 gives 0x01000000.
    std::uint8_t byte() { return empty() ? 0 : data_[pos_++]; }
    std::int32_t word() {
        std::uint32_t w = 0;
        for (int i = 0; i < 4; ++i) w = (w << 8) | byte();
        return static_cast<std::int32_t>(w);
    }
    std::string text() {
        std::string out;
        while (!empty() && data_[pos_] != 0) out += static_cast<char>(data_[pos_++]);
        // Steps over the closing NUL so that the next read starts behind it; at the end of input
        // it does nothing.
        byte();
        return out;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

lisp::Cell* argument(Bytes& in) {
    switch (in.byte() % 5) {
    case 0: return lisp::make_integer(fuzzsupport::interpreter(), in.word());
    case 1: return fuzzsupport::string_cell(in.text());
    case 2: {
        std::string name = in.text();
        return lisp::make_symbol(fuzzsupport::interpreter(), name.empty() ? "s" : name.c_str(), 0);
    }
    case 3:
        return lisp::make_cons(fuzzsupport::interpreter(), lisp::make_integer(fuzzsupport::interpreter(), 1), nullptr);
    default: return nullptr;
    }
}

void check_limits(const builtins::FormatResult& result) {
    if (result.text.size() > builtins::kFormatLimit) __builtin_trap();
    if (result.text.find('\0') != std::string::npos) __builtin_trap();
    if (result.error != builtins::FormatError::None && !result.text.empty()) __builtin_trap();
}

void raw(Bytes& in) {
    static lisp::Handler sprintf_handler = fuzzsupport::builtin("sprintf");
    std::string format = in.text();
    // Each argument consumes at least its kind byte, so the loop ends.
    std::vector<lisp::Cell*> cells;
    while (!in.empty() && cells.size() < 16) cells.push_back(argument(in));
    std::vector<const lisp::Cell*> args(cells.begin(), cells.end());
    check_limits(builtins::format_text(format, args));

    lisp::Cell* list = nullptr;
    // Consing from the last cell back keeps the arguments in order; the format then goes in front,
    // hence the count plus one.
    for (auto it = cells.rbegin(); it != cells.rend(); ++it)
        list = lisp::make_cons(fuzzsupport::interpreter(), *it, list);
    list = lisp::make_cons(fuzzsupport::interpreter(), fuzzsupport::string_cell(format), list);
    sprintf_handler(fuzzsupport::interpreter(), list, static_cast<int>(cells.size()) + 1);
}

// One conversion whose arguments fit it, with the literal byte before it.
struct Piece {
    std::string format;   // the literal byte and the conversion
    int kind = 0;         // 0 integer, 1 text, 2 percent sign
    bool star = false;    // the width comes from an argument
    std::int32_t width = 0;
    std::int32_t value = 0;
    std::string text;
};

Piece make_piece(Bytes& in) {
    static const char* const kFlags[] = {"", "-", "+", " ", "#", "0", "-0", "+ ", "#0", "-+ #0"};
    static const char* const kLengths[] = {"", "h", "hh", "l"};
    static const char kIntegerConversions[] = "diuoxX";
    Piece p;
    std::uint8_t choice = in.byte();
    p.format = std::string(1, "ab"[choice & 1]) + "%";
    // With choice 5 the literal is b, and 5 >> 1 = 2 selects text; 0 and 1 both select an integer.
    p.kind = (choice >> 1) % 4 == 3 ? 2 : (choice >> 1) % 4 == 2 ? 1 : 0;
    if (p.kind == 2) {
        p.format += '%';
        return p;
    }
    p.format += kFlags[in.byte() % 10];
    p.star = in.byte() & 1;
    if (p.star) {
        p.format += '*';
        // From -128 to 127: a negative star width left-justifies, so -5 pads on the right to five
        // columns.
        p.width = static_cast<std::int8_t>(in.byte());
    } else {
        p.format += std::to_string(in.byte() % 40);
    }
    if (in.byte() & 1) p.format += "." + std::to_string(in.byte() % 40);
    if (p.kind == 1) {
        // Only 0x20 to 0x7E, so no NUL can cut the text short for snprintf.
        for (std::uint8_t n = in.byte() % 24; n > 0; --n) p.text += static_cast<char>(0x20 + in.byte() % 0x5F);
        p.format += 's';
        return p;
    }
    p.format += kLengths[in.byte() % 4];
    p.format += kIntegerConversions[in.byte() % 6];
    p.value = in.word();
    return p;
}

// What the C library makes of one piece.
std::string libc_piece(const Piece& p) {
    // Large enough for one literal byte and a field of at most 128 columns, as precision stays
    // below 40.
    char buffer[256];
    const char* f = p.format.c_str();
    switch (p.kind) {
    case 2: return p.format.substr(0, 1) + "%";
    case 1:
        if (p.star) std::snprintf(buffer, sizeof buffer, f, p.width, p.text.c_str());
        else std::snprintf(buffer, sizeof buffer, f, p.text.c_str());
        break;
    default: {
        // l is the 32-bit word itself: the C library gets it widened.
        long wide = p.value;
        // The literal is a or b, so an l can only be the length. Where long has 64 bits, unsigned
        // conversions need zero extension: -1 under %lu must print 4294967295.
        if (p.format.find('l') != std::string::npos && p.format.back() != 'd' && p.format.back() != 'i')
            wide = static_cast<long>(static_cast<std::uint32_t>(p.value));
        bool is_long = p.format.find('l') != std::string::npos;
        // The variadic argument must have the type the format names: long with l, otherwise int,
        // which snprintf itself narrows for h and hh.
        if (p.star && is_long) std::snprintf(buffer, sizeof buffer, f, p.width, wide);
        else if (p.star) std::snprintf(buffer, sizeof buffer, f, p.width, p.value);
        else if (is_long) std::snprintf(buffer, sizeof buffer, f, wide);
        else std::snprintf(buffer, sizeof buffer, f, p.value);
        break;
    }
    }
    return buffer;
}

void differential(Bytes& in) {
    std::string format;
    std::string expected;
    std::vector<lisp::Cell*> cells;
    for (int i = 0; i < 4 && !in.empty(); ++i) {
        Piece p = make_piece(in);
        format += p.format;
        expected += libc_piece(p);
        // Cells follow the order in which the format takes them, a star width before its value; a
        // percent sign takes none. For a%*d with width 5 and value 7, the cells are 5 and 7.
        if (p.star) cells.push_back(lisp::make_integer(fuzzsupport::interpreter(), p.width));
        if (p.kind == 1) cells.push_back(lisp::make_string(fuzzsupport::interpreter(), p.text));
        if (p.kind == 0) cells.push_back(lisp::make_integer(fuzzsupport::interpreter(), p.value));
    }
    std::vector<const lisp::Cell*> args(cells.begin(), cells.end());
    builtins::FormatResult mine = builtins::format_text(format, args);
    if (mine.error != builtins::FormatError::None || mine.text != expected) {
        std::fprintf(stderr, "format [%s]\nmine   [%s]\nlibc   [%s]\n", format.c_str(), mine.text.c_str(),
                     expected.c_str());
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::interpreter();
    Bytes in(data, size);
    // Empty input reads as 0, so it runs raw mode with an empty format and no arguments.
    if (in.byte() & 1) differential(in);
    else raw(in);
    fuzzsupport::collect();
    return 0;
}
