// Cuts program text into tokens. The text is code page 932: a lead byte and
// the byte after it are always taken together, so a trail byte is never
// taken for a delimiter, quote or backslash. The text is not copied and must
// stay unchanged while it is read.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lisp {

enum class TokenKind : int {
    LeftParen = 0,
    RightParen = 1,
    Dot = 2,
    StringToken = 3,
    SymbolToken = 4,
    IntegerToken = 5,
    QuoteToken = 6,
    BadToken = 7,  // end of text, unterminated string, malformed token
};

class Tokenizer {
public:
    // text must be NUL-terminated.
    explicit Tokenizer(const char* text);

    void advance();

    const char* text() const { return text_; }
    std::size_t position() const { return position_; }
    TokenKind kind() const { return kind_; }
    std::size_t length() const { return length_; }
    std::int32_t number() const { return number_; }
    const char* token() const { return text_ + position_; }
    // Only whitespace and comments are left.
    bool at_end() const { return text_[position_] == '\0'; }

private:
    void scan();
    void scan_number_or_symbol();
    void scan_symbol_from(std::size_t i);
    std::size_t skip_blanks(std::size_t i) const;
    std::size_t scan_digits(std::size_t i, unsigned base, std::uint32_t& value) const;

    const char* text_;
    std::size_t position_ = 0;
    TokenKind kind_ = TokenKind::BadToken;
    std::size_t length_ = 0;
    std::int32_t number_ = 0;
    std::size_t next_position_ = 0;
};

bool is_lisp_whitespace(unsigned char c);
bool is_lisp_delimiter(unsigned char c);

}  // namespace lisp
