/*
 * Splits the text one token at a time and always holds the current one. The constructor scans the
 * first token; advance() jumps to the position the last scan left behind, already past blanks and
 * comments, and scans again. scan() decides by the first byte and leaves numbers and symbols to a
 * helper, which falls back to a symbol when the digits run into other characters. Tokens are only
 * delimited: strings and symbols keep their quotes and backslashes.
 */
#include "lisp/tokenizer.h"

#include "util/dbcs.h"

namespace lisp {

// Code 26 is Ctrl-Z, which counts as a blank here and does not end the text.
bool is_lisp_whitespace(unsigned char c) { return c == 9 || c == 10 || c == 13 || c == 26 || c == 32; }

// Quotes and semicolons are no delimiters, so a"b and a;b are one symbol each.
bool is_lisp_delimiter(unsigned char c) { return c == '\0' || is_lisp_whitespace(c) || c == '(' || c == ')'; }

namespace {
int digit_value(unsigned char c, unsigned base) {
    int v = -1;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    // A digit too large for the base is no digit: 2 gives -1 in base 2.
    return (v >= 0 && static_cast<unsigned>(v) < base) ? v : -1;
}
}  // namespace

Tokenizer::Tokenizer(const char* text) : text_(text) {
    position_ = skip_blanks(0);
    scan();
}

void Tokenizer::advance() {
    position_ = next_position_;
    scan();
}

std::size_t Tokenizer::skip_blanks(std::size_t i) const {
    // A comment stops at its line end, which is a blank again, so the loop repeats until neither
    // follows.
    for (;;) {
        while (is_lisp_whitespace(static_cast<unsigned char>(text_[i]))) ++i;
        if (text_[i] != ';') return i;
        while (text_[i] != '\0' && text_[i] != '\n' && text_[i] != '\r') ++i;
    }
}

std::size_t Tokenizer::scan_digits(std::size_t i, unsigned base, std::uint32_t& value) const {
    value = 0;
    for (;; ++i) {
        auto c = static_cast<unsigned char>(text_[i]);
        // Underscores may group digits: #b1010_0001 is 161. With no digits at all the value is 0,
        // and larger values wrap modulo 2^32.
        if (c == '_') continue;
        int d = digit_value(c, base);
        if (d < 0) return i;
        value = value * base + static_cast<unsigned>(d);
    }
}

void Tokenizer::scan() {
    std::size_t p = position_;
    auto at = [&](std::size_t i) { return static_cast<unsigned char>(text_[i]); };
    number_ = 0;
    std::size_t end = p + 1;
    switch (at(p)) {
    case '\0':
        kind_ = TokenKind::BadToken;
        // The end is not stepped over, so another advance() stays on the NUL and gives BadToken
        // again.
        end = p;
        break;
    case '"': {
        kind_ = TokenKind::StringToken;
        if (at(p + 1) == '"') {
            end = p + 2;
            break;
        }
        std::size_t i = p + 1;
        for (;;) {
            unsigned char c = at(i);
            if (c == '\0') {
                kind_ = TokenKind::BadToken;
                break;
            }
            if (c == '"') {
                end = i + 1;
                break;
            }
            // Taking two bytes at once keeps an escaped quote or a trail byte from ending the
            // string: "a\"b" is one token of length 6.
            if (c == '\\' || util::is_lead_byte(c)) {
                if (at(i + 1) == '\0') {
                    kind_ = TokenKind::BadToken;
                    break;
                }
                i += 2;
            } else {
                ++i;
            }
        }
        if (kind_ == TokenKind::BadToken) end = i;
        break;
    }
    case '#': {
        unsigned char c = at(p + 1);
        std::uint32_t value = 0;
        kind_ = TokenKind::IntegerToken;
        // A character literal gives its code: #\A is 65, and the bytes 0x82 0xA0 give 0x82A0, or
        // 33440. The character may be a delimiter, as in #\( for 40.
        if (c == '\\') {
            unsigned char ch = at(p + 2);
            if (ch == '\0') {
                kind_ = TokenKind::BadToken;
                end = p + 2;
            } else if (util::is_lead_byte(ch) && at(p + 3) != '\0') {
                value = ch * 256u + at(p + 3);
                end = p + 4;
            } else if (util::is_lead_byte(ch)) {
                kind_ = TokenKind::BadToken;
                end = p + 3;
            } else {
                value = ch;
                end = p + 3;
            }
        } else if (c == 'b') {
            end = scan_digits(p + 2, 2, value);
        } else if (c == 'x') {
            end = scan_digits(p + 2, 16, value);
        } else {
            kind_ = TokenKind::BadToken;
            end = p + 1;
        }
        // The 32 bits are reinterpreted as signed, so #xFFFFFFFF is -1.
        number_ = static_cast<std::int32_t>(value);
        break;
    }
    case '\'':
        kind_ = TokenKind::QuoteToken;
        break;
    case '(':
        kind_ = TokenKind::LeftParen;
        break;
    case ')':
        kind_ = TokenKind::RightParen;
        break;
    case '.':
        kind_ = TokenKind::Dot;
        break;
    default:
        // The helper sets the length and next position itself, so the code after the switch must
        // not run.
        scan_number_or_symbol();
        return;
    }
    length_ = end - p;
    next_position_ = kind_ == TokenKind::BadToken && text_[end] == '\0' ? end : skip_blanks(end);
}

void Tokenizer::scan_number_or_symbol() {
    std::size_t p = position_;
    std::size_t i = p;
    bool negative = text_[i] == '-';
    // A minus not followed by a digit starts a symbol, so - alone is one.
    if (negative) ++i;
    auto c = static_cast<unsigned char>(text_[i]);
    if (c >= '0' && c <= '9') {
        std::uint32_t value = 0;
        std::size_t end;
        unsigned char prefix = static_cast<unsigned char>(text_[i + 1]);
        if (c == '0' && (prefix == 'x' || prefix == 'X')) {
            end = scan_digits(i + 2, 16, value);
        } else if (c == '0' && (prefix == 'b' || prefix == 'B')) {
            end = scan_digits(i + 2, 2, value);
        } else {
            end = i;
            while (text_[end] >= '0' && text_[end] <= '9')
                value = value * 10u + static_cast<unsigned>(text_[end++] - '0');
            // Decimal digits must reach a delimiter to be a number; otherwise, as in 12ab or 1+,
            // the whole run is a symbol.
            if (!is_lisp_delimiter(static_cast<unsigned char>(text_[end]))) {
                scan_symbol_from(end);
                return;
            }
        }
        kind_ = TokenKind::IntegerToken;
        // Negating in unsigned arithmetic avoids signed overflow: -2147483648 comes out exactly.
        number_ = static_cast<std::int32_t>(negative ? 0u - value : value);
        length_ = end - p;
        next_position_ = skip_blanks(end);
        return;
    }
    scan_symbol_from(i);
}

// Scanning resumes at i, but the token still starts at position_, so characters already passed
// count in its length.
void Tokenizer::scan_symbol_from(std::size_t i) {
    kind_ = TokenKind::SymbolToken;
    while (!is_lisp_delimiter(static_cast<unsigned char>(text_[i]))) {
        // The pair is taken whole, so a backslash can put a delimiter into a symbol.
        if (text_[i] == '\\' || util::is_lead_byte(text_[i])) {
            if (text_[i + 1] == '\0') {
                kind_ = TokenKind::BadToken;
                ++i;
                break;
            }
            i += 2;
        } else {
            ++i;
        }
    }
    length_ = i - position_;
    next_position_ = kind_ == TokenKind::BadToken ? i : skip_blanks(i);
}

}  // namespace lisp
