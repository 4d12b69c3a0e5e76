/*
 * Formats a printf-style string over an array of Lisp cells without calling printf. Formatter
 * walks the format once: literal runs go straight to Output, and at a percent sign flags, width,
 * precision and length are parsed into a Spec, in that order, because a * takes its argument ahead
 * of the converted value. The argument is then checked, converted and padded into Output, which
 * caps the size. The first error stops the walk, and the caller gets the error in place of any
 * text.
 */
#include "builtins/format.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "util/dbcs.h"

namespace builtins {

using lisp::Cell;

namespace {

// Widths and precisions beyond this give the same text as this one: the
// output never holds more than kFormatLimit bytes anyway.
constexpr std::size_t kHuge = kFormatLimit + 1;

// Clamping comes before the cast, so a negative number becomes 0 and not a huge size.
std::size_t capped(std::int64_t n) { return static_cast<std::size_t>(std::clamp<std::int64_t>(n, 0, kHuge)); }

// The growing text, which silently stops taking bytes at kFormatLimit.
class Output {
public:
    // After a cut room() is 0 and nothing later gets in, so the bytes held are a true prefix of
    // the uncut text.
    void put(std::string_view s) {
        std::size_t n = std::min(s.size(), room());
        text_.append(s.substr(0, n));
        if (n < s.size()) cut_ = true;
    }
    void repeat(char c, std::size_t count) {
        std::size_t n = std::min(count, room());
        text_.append(n, c);
        if (n < count) cut_ = true;
    }
    // The text, ending at a NUL if %c wrote one, and never ending with half a
    // double-byte character because of the cut.
    std::string finish() {
        // A NUL drops everything after it, the cut end included, so it is looked for first.
        // Without a cut, a lead byte at the end came from the script and stays.
        std::size_t nul = text_.find('\0');
        if (nul != std::string::npos) {
            text_.resize(nul);
        } else if (cut_ && util::ends_in_lead_byte(text_, text_.size())) {
            text_.pop_back();
        }
        return std::move(text_);
    }

private:
    // Cannot wrap, since put and repeat append at most room() bytes.
    std::size_t room() const { return kFormatLimit - text_.size(); }
    std::string text_;
    bool cut_ = false;
};

enum class Length { Word, Short, Char };

// One parsed conversion. The precision counts only while has_precision is set: for 0, %d prints 0
// but %.0d prints no digits.
struct Spec {
    bool left = false;
    bool plus = false;
    bool space = false;
    bool alternate = false;
    bool zero = false;
    std::size_t width = 0;
    bool has_precision = false;
    std::size_t precision = 0;
    Length length = Length::Word;
    char conversion = 0;
};

// The pieces of a formatted integer, laid out in the conversion's field width.
struct IntegerText {
    std::string_view sign;
    std::string_view prefix;
    std::size_t zeros = 0;
    std::string_view digits;
};

// The padding goes to one place: spaces in front, zeros between prefix and digits, or spaces
// behind. For 42, %+06d has a body of 3 and a pad of 3, giving +00042. The zero flag yields to
// left adjustment and to a precision.
void emit_padded(Output& out, const Spec& spec, const IntegerText& t) {
    std::size_t body = t.sign.size() + t.prefix.size() + t.zeros + t.digits.size();
    std::size_t pad = spec.width > body ? spec.width - body : 0;
    bool zero_pad = spec.zero && !spec.left && !spec.has_precision;
    if (!spec.left && !zero_pad) out.repeat(' ', pad);
    out.put(t.sign);
    out.put(t.prefix);
    out.repeat('0', t.zeros + (zero_pad ? pad : 0));
    out.put(t.digits);
    if (spec.left) out.repeat(' ', pad);
}

void emit_text(Output& out, const Spec& spec, std::string_view text) {
    std::size_t pad = spec.width > text.size() ? spec.width - text.size() : 0;
    if (!spec.left) out.repeat(' ', pad);
    out.put(text);
    if (spec.left) out.repeat(' ', pad);
}

// The value as the length modifier sees it: h and hh keep the low 16 or 8
// bits, sign-extended for d and i.
std::int64_t adjusted(std::uint32_t word, Length length, bool is_signed) {
    // The word 0x1FFFF under h keeps 0xFFFF, which is -1 for d and 65535 for u. The 64-bit result
    // holds both ranges.
    switch (length) {
    case Length::Short:
        return is_signed ? std::int64_t{static_cast<std::int16_t>(word & 0xFFFF)} : std::int64_t{word & 0xFFFF};
    case Length::Char:
        return is_signed ? std::int64_t{static_cast<std::int8_t>(word & 0xFF)} : std::int64_t{word & 0xFF};
    case Length::Word: break;
    }
    return is_signed ? std::int64_t{static_cast<std::int32_t>(word)} : std::int64_t{word};
}

void emit_integer(Output& out, const Spec& spec, std::uint32_t word) {
    const char c = spec.conversion;
    const bool is_signed = c == 'd' || c == 'i';
    std::int64_t value = adjusted(word, spec.length, is_signed);
    // Negating in 64 bits gives -2147483648 a magnitude, which 32 bits could not hold.
    std::uint64_t magnitude = value < 0 ? static_cast<std::uint64_t>(-value) : static_cast<std::uint64_t>(value);
    const int base = c == 'o' ? 8 : (c == 'x' || c == 'X') ? 16 : 10;

    // Room enough for to_chars, whose error code is not looked at: the longest case, a 32-bit word
    // in octal, takes 11 digits.
    char buffer[32];
    std::size_t length = 0;
    if (!(spec.has_precision && spec.precision == 0 && magnitude == 0)) {
        length = static_cast<std::size_t>(std::to_chars(buffer, buffer + sizeof buffer, magnitude, base).ptr - buffer);
        if (c == 'X') std::transform(buffer, buffer + length, buffer, [](char d) { return static_cast<char>(util::ascii_upper(static_cast<unsigned char>(d))); });
    }
    IntegerText t;
    t.digits = std::string_view(buffer, length);
    // A precision is a minimum number of digits: %.5d of 42 adds three zeros and gives 00042.
    if (spec.has_precision && spec.precision > length) t.zeros = spec.precision - length;
    if (is_signed) t.sign = value < 0 ? "-" : spec.plus ? "+" : spec.space ? " " : "";
    // Octal with # must begin with a 0: 8 gives 010, and %#.0o of 0, which has no digits, gives 0.
    // The length is tested first because buffer is unset when no digits were written.
    if (spec.alternate && c == 'o' && t.zeros == 0 && (length == 0 || buffer[0] != '0')) t.zeros = 1;
    if (spec.alternate && magnitude != 0 && c == 'x') t.prefix = "0x";
    if (spec.alternate && magnitude != 0 && c == 'X') t.prefix = "0X";
    emit_padded(out, spec, t);
}

// Cuts text to at most n bytes without splitting a double-byte character.
std::string_view cut_text(std::string_view text, std::size_t n) {
    if (n >= text.size()) return text;
    // With n at 3 and two double-byte characters, the third byte is a lead byte, so only 2 bytes
    // are kept.
    if (util::ends_in_lead_byte(text, n)) --n;
    return text.substr(0, n);
}

// State of a single run: the position in the format, the next argument, the text so far and the
// first error. It holds views, so format and cells must outlive it, and run() works once because
// it moves the text out.
class Formatter {
public:
    Formatter(std::string_view format, std::span<const Cell* const> args) : format_(format), args_(args) {}

    FormatResult run() {
        while (pos_ < format_.size() && error_ == FormatError::None) {
            std::size_t percent = format_.find('%', pos_);
            if (percent == std::string_view::npos) percent = format_.size();
            out_.put(format_.substr(pos_, percent - pos_));
            pos_ = percent;
            if (pos_ < format_.size()) conversion();
        }
        FormatResult result;
        result.error = error_;
        result.argument = error_argument_;
        if (error_ == FormatError::None) result.text = out_.finish();
        return result;
    }

private:
    void fail(FormatError error, int argument) {
        if (error_ != FormatError::None) return;
        error_ = error;
        error_argument_ = argument;
    }

    bool at_end() const { return pos_ >= format_.size(); }
    // NUL stands for the end, which lets the parsing methods test characters without a bounds
    // check.
    char peek() const { return at_end() ? '\0' : format_[pos_]; }

    // Takes the next argument; false, with the failure recorded, when there is
    // none.
    bool take(const Cell*& cell) {
        // next_ has not moved yet, hence the + 1 for a 1-based number. The callers report after
        // take() has advanced it and use next_ as it is.
        if (next_ >= args_.size()) {
            fail(FormatError::MissingArgument, static_cast<int>(next_) + 1);
            return false;
        }
        cell = args_[next_++];
        return true;
    }

    bool take_integer(std::int32_t& value) {
        const Cell* cell = nullptr;
        if (!take(cell)) return false;
        // A null cell is nil and goes on to count as 0.
        if (cell && !lisp::is_integer(cell)) {
            fail(FormatError::Mismatch, static_cast<int>(next_));
            return false;
        }
        value = lisp::int_value(cell);
        return true;
    }

    bool take_text(std::string_view& text) {
        const Cell* cell = nullptr;
        if (!take(cell)) return false;
        if (!(lisp::is_string(cell) || lisp::is_symbol(cell)) || !cell->text) {
            fail(FormatError::Mismatch, static_cast<int>(next_));
            return false;
        }
        text = cell->text;
        return true;
    }

    std::size_t number() {
        std::int64_t n = 0;
        while (peek() >= '0' && peek() <= '9') {
            // Capping at every digit keeps n from overflowing however long the number: 99999 stays
            // at 4096 from its fourth digit on.
            n = std::min<std::int64_t>(n * 10 + (peek() - '0'), kHuge);
            ++pos_;
        }
        return capped(n);
    }

    void flags(Spec& spec) {
        // Each continue runs the loop's ++pos_, and the first other character is left for width().
        // Leading zeros are taken here, so %05d means the zero flag and a width of 5.
        for (;; ++pos_) {
            switch (peek()) {
            case '-': spec.left = true; continue;
            case '+': spec.plus = true; continue;
            case ' ': spec.space = true; continue;
            case '#': spec.alternate = true; continue;
            case '0': spec.zero = true; continue;
            default: return;
            }
        }
    }

    bool width(Spec& spec) {
        if (peek() != '*') {
            spec.width = number();
            return true;
        }
        ++pos_;
        std::int32_t value = 0;
        if (!take_integer(value)) return false;
        if (value < 0) spec.left = true;  // a negative width asks for left adjustment
        // Widened before negating, as -2147483648 has no positive 32-bit counterpart. A width of
        // -5 with 42 gives 42 and three spaces.
        spec.width = capped(value < 0 ? -std::int64_t{value} : std::int64_t{value});
        return true;
    }

    bool precision(Spec& spec) {
        if (peek() != '.') return true;
        ++pos_;
        // A dot without digits is a precision of 0, since number() then returns 0.
        spec.has_precision = true;
        if (peek() != '*') {
            spec.precision = number();
            return true;
        }
        ++pos_;
        std::int32_t value = 0;
        if (!take_integer(value)) return false;
        if (value < 0) spec.has_precision = false;  // as if no precision were given
        spec.precision = capped(value);
        return true;
    }

    void length(Spec& spec) {
        if (peek() == 'l') {
            spec.length = Length::Word;
            ++pos_;
            if (peek() == 'l') fail(FormatError::Unsupported, 0);
        } else if (peek() == 'h') {
            spec.length = Length::Short;
            ++pos_;
            if (peek() == 'h') {
                spec.length = Length::Char;
                ++pos_;
            }
        }
    }

    // One conversion, pos_ at its percent sign.
    void conversion() {
        ++pos_;
        Spec spec;
        flags(spec);
        if (!width(spec) || !precision(spec)) return;
        // Noted now because l leaves spec.length at its default, so convert() could not otherwise
        // tell %ls from %s.
        bool has_length = peek() == 'l' || peek() == 'h';
        length(spec);
        if (error_ != FormatError::None) return;
        if (at_end()) {
            fail(FormatError::Unsupported, 0);
            return;
        }
        spec.conversion = format_[pos_++];
        convert(spec, has_length);
    }

    void convert(const Spec& spec, bool has_length) {
        // Handled cases return; a break leads to the Unsupported failure below the switch.
        switch (spec.conversion) {
        case 'd':
        case 'i':
        case 'u':
        case 'o':
        case 'x':
        case 'X': {
            std::int32_t value = 0;
            if (take_integer(value)) emit_integer(out_, spec, static_cast<std::uint32_t>(value));
            return;
        }
        case 'c': {
            std::int32_t value = 0;
            if (has_length) break;
            if (!take_integer(value)) return;
            // Only the low byte is kept, so 321 writes an A. A 0 is stored like any other byte
            // until finish() ends the text there.
            const char byte = static_cast<char>(static_cast<std::uint32_t>(value) & 0xFF);
            emit_text(out_, spec, std::string_view(&byte, 1));
            return;
        }
        case 's': {
            std::string_view text;
            if (has_length) break;
            if (!take_text(text)) return;
            emit_text(out_, spec, spec.has_precision ? cut_text(text, spec.precision) : text);
            return;
        }
        // Takes no argument and ignores the width: %5% gives a lone percent sign.
        case '%': out_.put("%"); return;
        default: break;
        }
        fail(FormatError::Unsupported, 0);
    }

    std::string_view format_;
    std::size_t pos_ = 0;
    std::span<const Cell* const> args_;
    std::size_t next_ = 0;
    Output out_;
    FormatError error_ = FormatError::None;
    int error_argument_ = 0;
};

}  // namespace

FormatResult format_text(std::string_view format, std::span<const Cell* const> args) {
    return Formatter(format, args).run();
}

}  // namespace builtins
