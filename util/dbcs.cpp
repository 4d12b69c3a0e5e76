/*
 * Classifies, folds and compares code page 932 text. The scans that must keep byte pairs whole
 * share dbcs_table, which nls_init() has to fill first; before that they take every byte for a
 * single character. They walk forward from the start, because a byte in the lead range may equally
 * be the second half of a pair.
 */
#include "util/dbcs.h"

namespace util {

unsigned char dbcs_table[256];

namespace {
bool table_filled = false;

void mark_range(unsigned first, unsigned last) {
    for (unsigned b = first; b <= last; ++b) dbcs_table[b] = 1;
}

template <typename Fold>
void fold_case(std::string& text, Fold fold) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (is_lead_byte(c)) {
            // A lead byte with nothing after it has no partner to skip and stays unchanged.
            if (i + 1 == text.size()) break;
            ++i;
            continue;
        }
        text[i] = static_cast<char>(fold(c));
    }
}

template <typename Fold>
void fold_case(char* text, Fold fold) {
    for (char* p = text; *p; ++p) {
        auto c = static_cast<unsigned char>(*p);
        if (is_lead_byte(c)) {
            if (p[1] == '\0') break;
            ++p;
            continue;
        }
        *p = static_cast<char>(fold(c));
    }
}
}  // namespace

void nls_init() {
    if (table_filled) return;
    // Code page 932 is fixed here: wex always works in Shift-JIS internally,
    // whatever the locale; the locale only decides the outside encoding.
    mark_range(0x81, 0x9F);
    // The gap between the two ranges holds half-width katakana, which are single bytes.
    mark_range(0xE0, 0xFC);
    table_filled = true;
}

bool ends_in_lead_byte(std::string_view text, std::size_t n) {
    bool pending_lead = false;
    for (std::size_t i = 0; i < n && i < text.size(); ++i) {
        if (text[i] == '\0') break;
        if (pending_lead) {
            pending_lead = false;
            continue;
        }
        // For the pair 83 5C, n = 1 ends with the lead pending and gives true; n = 2 consumes the
        // trail byte and gives false.
        pending_lead = is_lead_byte(text[i]);
    }
    return pending_lead;
}

std::size_t char_length(std::string_view text, std::size_t i) {
    if (i + 1 < text.size() && is_lead_byte(text[i]) && text[i + 1] != '\0') return 2;
    return 1;
}

void to_lower_dbcs(std::string& text) { fold_case(text, ascii_lower); }
void to_upper_dbcs(std::string& text) { fold_case(text, ascii_upper); }
void to_lower_dbcs(char* text) { fold_case(text, ascii_lower); }
void to_upper_dbcs(char* text) { fold_case(text, ascii_upper); }

int compare_ignore_case(std::string_view a, std::string_view b) {
    std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        int ca = ascii_lower(static_cast<unsigned char>(a[i]));
        int cb = ascii_lower(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca - cb;
    }
    if (a.size() == b.size()) return 0;
    // When one text is the start of the other, the shorter sorts first: "ab" before "ABC".
    return a.size() < b.size() ? -1 : 1;
}

}  // namespace util
