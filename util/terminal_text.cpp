/*
 * Walks the text once, taking two bytes for a lead byte with a valid trail and one byte otherwise.
 * Pairs are copied or, when they are escapes, written out in hex; single bytes are copied or
 * replaced.
 */
#include "util/terminal_text.h"

#include "util/dbcs.h"
#include "util/encoding.h"

namespace util {

namespace {

bool is_trail_byte(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

// The raw byte an escape pair stands for, or -1.
int escaped_byte(unsigned char lead, unsigned char trail) {
    if (lead != kEscapeLead) return -1;
    if (trail >= 0x80 && trail <= 0xFC) return trail;
    // Raw bytes 0xFD to 0xFF lie above the trail range, so they are moved to 0x40 to 0x42: trail
    // 0x41 gives 0xFE.
    if (trail >= 0x40 && trail <= 0x42) return 0xFD + (trail - 0x40);
    return -1;
}

bool shown_alone(unsigned char b) {
    if (b == '\n' || b == '\t') return true;
    if (b < 0x20 || b == 0x7F) return false;
    return b < 0x80 || (b >= 0xA1 && b <= 0xDF);  // ASCII and half-width katakana
}

void append_hex(std::string& out, int byte) {
    const char* digits = "0123456789abcdef";
    out += "\\x";
    out += digits[byte >> 4];
    out += digits[byte & 0x0F];
}

}  // namespace

std::string terminal_safe(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        auto b = static_cast<unsigned char>(text[i]);
        if (is_lead_byte(b) && i + 1 < text.size() && is_trail_byte(static_cast<unsigned char>(text[i + 1]))) {
            int raw = escaped_byte(b, static_cast<unsigned char>(text[i + 1]));
            if (raw >= 0) append_hex(out, raw);
            else out.append(text.substr(i, 2));
            i += 2;
            continue;
        }
        // Only the lead byte is used up here, so a line feed after a lone lead byte is still kept.
        out += shown_alone(b) && !is_lead_byte(b) ? static_cast<char>(b) : '?';
        ++i;
    }
    return out;
}

}  // namespace util
