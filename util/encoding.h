// Conversions between the internal code page 932 text and the outside
// world (the locale's encoding, or UTF-8 for Lisp files).
//
// Lossless escape: bytes from outside that have no code page 932 form
// (invalid sequences, characters outside the code page, private-use
// characters, mappings that do not survive a round trip) are kept as the
// pair 0xF0 b for b in 0x80..0xFC, and 0xF0 0x40 / 0x41 / 0x42 for 0xFD /
// 0xFE / 0xFF. Converting out restores the exact bytes, so any file name can
// be listed, opened, renamed and deleted.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace util {

constexpr unsigned char kEscapeLead = 0xF0;

// A converter between code page 932 and one outside encoding.
class Converter {
public:
    // codeset as iconv names it ("UTF-8", "EUC-JP", ...).
    explicit Converter(std::string codeset);

    std::string to_internal(std::string_view outside) const;
    std::string to_external(std::string_view internal) const;
    const std::string& codeset() const { return codeset_; }

private:
    struct Descriptors;
    std::string codeset_;
    bool utf8_;
    std::shared_ptr<Descriptors> descriptors_;  // iconv state for codesets other than UTF-8
};

// Reads the locale (setlocale must have run) and fixes the system encoding:
// the locale's codeset, or UTF-8 when the locale says plain ASCII (the
// character classes, LC_CTYPE, then become C.UTF-8's).
void encoding_init();
const Converter& system_converter();

// System encoding <-> internal. ASCII-only texts pass unchanged.
std::string to_internal(std::string_view outside);
std::string to_external(std::string_view internal);

// UTF-8 <-> internal, whatever the locale.
std::string utf8_to_internal(std::string_view utf8);
std::string internal_to_utf8(std::string_view internal);

bool is_valid_utf8(std::string_view text);

// A Lisp file's bytes as internal text: a UTF-8 byte-order mark, or valid
// UTF-8 holding a non-ASCII byte, means the file is converted from UTF-8;
// anything else is taken as code page 932 already.
std::string lisp_source_to_internal(std::string_view raw);
// The same, handing raw itself back when it needs no conversion.
std::string lisp_source_to_internal(std::string&& raw);

// Code page 932 bytes from outside (names an archive stores) as internal
// text, byte for byte: every character the code page defines with a
// standard meaning stays as it is, the duplicate NEC and IBM codes
// included. Bytes without one (undefined pairs, user-defined characters,
// which would read as escapes, stray lead bytes, 0x80, 0xA0, 0xFD..0xFF)
// become escapes.
std::string cp932_bytes_to_internal(std::string_view raw);

// Names stored in a named code page (an archive's), read as internal text.
// Code page 932 is taken byte for byte (cp932_bytes_to_internal). Any other
// code page goes through Unicode: a character with a code page 932 form
// gets it, one without is kept as escapes of its UTF-8 bytes (so that in a
// UTF-8 system its outside form is the character itself), and bytes the
// code page does not define become escapes of themselves.
class CodePageNames {
public:
    // codeset as iconv names it ("CP932", "CP437", "GBK" ...).
    explicit CodePageNames(std::string codeset);
    // False when iconv does not know the code page; names are then read as
    // code page 932.
    bool valid() const;
    const std::string& codeset() const { return codeset_; }
    std::string to_internal(std::string_view raw) const;

private:
    struct Decoder;
    std::string codeset_;
    bool cp932_;
    std::shared_ptr<Decoder> decoder_;
};

// The Unicode character of a code page 932 character, 0 when it has none.
// trail is ignored for single-byte characters (lead not a lead byte).
char32_t cp932_to_unicode(unsigned char lead, unsigned char trail);

// Appends the UTF-8 form of a Unicode character.
void append_utf8(std::string& out, char32_t c);

}  // namespace util
