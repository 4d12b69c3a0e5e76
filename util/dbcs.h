// Double-byte (code page 932) character classification.
//
// All text inside wex is code page 932 bytes. A double-byte character is a
// lead byte (0x81-0x9F, 0xE0-0xFC) followed by one more byte; that second
// byte may be 0x5C ('\\'), so every scan that looks for separators, quotes
// or letters must step over a pair as a whole.
#pragma once

#include <string>
#include <string_view>

namespace util {

// Non-zero where a byte value is a lead byte. All zero until nls_init().
extern unsigned char dbcs_table[256];

// Fills dbcs_table with the code page 932 lead-byte ranges; later calls do
// nothing.
void nls_init();

inline bool is_lead_byte(unsigned char byte) { return dbcs_table[byte] != 0; }
inline bool is_lead_byte(char byte) { return is_lead_byte(static_cast<unsigned char>(byte)); }

// True when the first n bytes of text end with a lead byte that starts a
// character, i.e. cutting the text after n bytes would split a character.
// Scans from the start; stops at a NUL.
bool ends_in_lead_byte(std::string_view text, std::size_t n);

// Length in bytes of the character starting at text[i] (1 or 2); a lead byte
// directly before the end counts as 1.
std::size_t char_length(std::string_view text, std::size_t i);

// ASCII letters change case; both bytes of a double-byte character stay.
void to_lower_dbcs(std::string& text);
void to_upper_dbcs(std::string& text);
void to_lower_dbcs(char* text);
void to_upper_dbcs(char* text);

// ASCII-only case folding of one byte.
inline unsigned char ascii_upper(unsigned char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c;
}
inline unsigned char ascii_lower(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
}

// strcmp-like comparison ignoring ASCII letter case (bytes compared unsigned).
int compare_ignore_case(std::string_view a, std::string_view b);

}  // namespace util
