#include "util/encoding.h"

#include <iconv.h>
#include <langinfo.h>

#include <algorithm>
#include <clocale>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "util/dbcs.h"

namespace util {

namespace {

constexpr char32_t kNoChar = 0;

bool is_trail_byte(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

bool is_private_use(char32_t c) { return c >= 0xE000 && c <= 0xF8FF; }

// The code page 932 tables, built once from glibc's own CP932 converter.
// Only characters that map back to the same code are reachable from
// Unicode, so conversions through these tables always survive a round trip.
class Cp932Tables {
public:
    static const Cp932Tables& get() {
        static const Cp932Tables tables;
        return tables;
    }

    char32_t to_unicode(unsigned char lead, unsigned char trail) const {
        if (!is_lead_byte(lead)) return single_[lead];
        if (!is_trail_byte(trail)) return kNoChar;
        return pair_[lead_index(lead) * 256 + trail];
    }

    // The code for a Unicode character: 1..0xFF single byte, or lead*256+trail;
    // 0 when there is none (NUL is handled by the caller as ASCII).
    unsigned from_unicode(char32_t c) const {
        if (c < 0x80) return static_cast<unsigned>(c);
        auto it = std::lower_bound(reverse_.begin(), reverse_.end(), c,
                                   [](const Mapping& m, char32_t key) { return m.unicode < key; });
        return it == reverse_.end() || it->unicode != c ? 0 : it->code;
    }

private:
    Cp932Tables() : pair_(kLeadCount * 256, kNoChar) {
        nls_init();
        for (unsigned b = 0; b < 0x80; ++b) single_[b] = b;
        for (unsigned b = 0xA1; b <= 0xDF; ++b) single_[b] = 0xFF61 + (b - 0xA1);
        reverse_.reserve(8192);
        for (unsigned b = 0xA1; b <= 0xDF; ++b) reverse_.push_back({single_[b], b});
        iconv_t cd = iconv_open("UTF-32LE", "CP932");
        if (cd == reinterpret_cast<iconv_t>(-1)) return;
        for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
            if (!is_lead_byte(static_cast<unsigned char>(lead))) continue;
            convert_row(cd, lead, [&](unsigned trail, char32_t c) {
                pair_[lead_index(static_cast<unsigned char>(lead)) * 256 + trail] = c;
                // Lower codes win for duplicate mappings; private-use
                // characters stay unreachable so that they are escaped.
                if (!is_private_use(c)) reverse_.push_back({c, lead * 256 + trail});
            });
        }
        iconv_close(cd);
        // A sorted array, built in one piece: much cheaper at start-up than
        // a hash map of eight thousand nodes. The stable sort keeps the
        // lower code first among duplicates, and unique keeps only it.
        std::stable_sort(reverse_.begin(), reverse_.end(),
                         [](const Mapping& a, const Mapping& b) { return a.unicode < b.unicode; });
        auto last = std::unique(reverse_.begin(), reverse_.end(),
                                [](const Mapping& a, const Mapping& b) { return a.unicode == b.unicode; });
        reverse_.erase(last, reverse_.end());
    }

    // Converts the pairs of one lead byte with as few iconv calls as it
    // takes (a call per pair made up most of the start-up time): a run of
    // pairs at a time, as long as each gives exactly one character, else
    // pair by pair. A pair iconv refuses has no character. found(trail, c)
    // is called for every pair that has one, in trail order.
    template <typename Found>
    static void convert_row(iconv_t cd, unsigned lead, Found found) {
        std::array<unsigned char, 256> trails{};
        std::array<char, 512> in{};
        std::size_t count = 0;
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
            if (!is_trail_byte(static_cast<unsigned char>(trail))) continue;
            trails[count] = static_cast<unsigned char>(trail);
            in[2 * count] = static_cast<char>(lead);
            in[2 * count + 1] = static_cast<char>(trail);
            ++count;
        }
        for (std::size_t done = 0; done < count;) {
            std::array<unsigned char, 4 * 256> out;
            char* inp = in.data() + 2 * done;
            char* outp = reinterpret_cast<char*>(out.data());
            std::size_t inleft = 2 * (count - done), outleft = out.size();
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            bool refused = iconv(cd, &inp, &inleft, &outp, &outleft) == static_cast<std::size_t>(-1) && errno == EILSEQ;
            std::size_t consumed = static_cast<std::size_t>(inp - in.data()) - 2 * done;  // bytes
            std::size_t produced = out.size() - outleft;                                    // bytes
            std::size_t pairs = (consumed + 1) / 2;
            for (std::size_t k = 0; k < pairs; ++k) {
                char32_t c = consumed % 2 == 0 && produced == 2 * consumed ? read_utf32(&out[4 * k])
                                                                           : convert_pair(cd, lead, trails[done + k]);
                if (c != kNoChar) found(trails[done + k], c);
            }
            done += pairs;
            if (pairs == 0 && !refused) {  // stopped for another reason: this pair alone
                char32_t c = convert_pair(cd, lead, trails[done]);
                if (c != kNoChar) found(trails[done], c);
            }
            if (pairs == 0 || refused) ++done;
        }
    }

    static char32_t read_utf32(const unsigned char* b) {
        return static_cast<char32_t>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<char32_t>(b[3]) << 24);
    }

    static char32_t convert_pair(iconv_t cd, unsigned lead, unsigned trail) {
        char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        unsigned char out[8];
        char* inp = in;
        char* outp = reinterpret_cast<char*>(out);
        std::size_t inleft = 2, outleft = sizeof out;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        std::size_t r = iconv(cd, &inp, &inleft, &outp, &outleft);
        if (r == static_cast<std::size_t>(-1) || inleft != 0 || sizeof out - outleft != 4) return kNoChar;
        return read_utf32(out);
    }

    static std::size_t lead_index(unsigned char lead) { return lead < 0xE0 ? lead - 0x81u : lead - 0xE0u + 31u; }
    static constexpr std::size_t kLeadCount = 31 + 29;

    std::array<char32_t, 256> single_{};
    std::vector<char32_t> pair_;
    struct Mapping {
        char32_t unicode;
        unsigned code;
    };
    std::vector<Mapping> reverse_;
};

void append_escape(std::string& out, unsigned char b) {
    out += static_cast<char>(kEscapeLead);
    if (b >= 0xFD) out += static_cast<char>(0x40 + (b - 0xFD));
    else out += static_cast<char>(b);
}

// The raw byte of an escape pair, or -1 when the pair is no escape.
int escaped_byte(unsigned char lead, unsigned char trail) {
    if (lead != kEscapeLead) return -1;
    if (trail >= 0x80 && trail <= 0xFC) return trail;
    if (trail >= 0x40 && trail <= 0x42) return 0xFD + (trail - 0x40);
    return -1;
}

void append_code(std::string& out, unsigned code) {
    if (code > 0xFF) out += static_cast<char>(code >> 8);
    out += static_cast<char>(code & 0xFF);
}

// Eight bytes at a time: every name read and the whole init file pass here.
bool is_ascii(std::string_view text) {
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, sizeof word);
        if (word & 0x8080808080808080ull) return false;
    }
    for (; i < text.size(); ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80) return false;
    return true;
}

// Decodes one UTF-8 character at text[i]; returns its length, 0 when the
// bytes there are not a valid, shortest-form character.
std::size_t decode_utf8(std::string_view text, std::size_t i, char32_t& c) {
    auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
    unsigned char b0 = b(0);
    std::size_t len;
    char32_t min;
    if (b0 < 0x80) {
        c = b0;
        return 1;
    } else if ((b0 & 0xE0) == 0xC0) {
        len = 2, c = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, c = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, c = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (i + len > text.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        if ((b(k) & 0xC0) != 0x80) return 0;
        c = (c << 6) | (b(k) & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    return len;
}

// The tables are asked for only where a character is not ASCII: text that
// is all ASCII never loads them (nor iconv's CP932 module).
std::string utf8_in(std::string_view text) {
    nls_init();  // the lead bytes; once made, this returns at once
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        // ASCII is itself: a run of it is copied whole (a file such as
        // wex.ini is mostly ASCII with a few other characters).
        std::size_t ascii_end = i;
        while (ascii_end < text.size() && static_cast<unsigned char>(text[ascii_end]) < 0x80) ++ascii_end;
        if (ascii_end > i) {
            out.append(text.substr(i, ascii_end - i));
            i = ascii_end;
            continue;
        }
        char32_t c;
        std::size_t len = decode_utf8(text, i, c);
        if (len == 0) {
            append_escape(out, static_cast<unsigned char>(text[i]));
            ++i;
            continue;
        }
        unsigned code = Cp932Tables::get().from_unicode(c);
        if (code != 0 || c == 0) {
            append_code(out, code);
        } else {
            for (std::size_t k = 0; k < len; ++k) append_escape(out, static_cast<unsigned char>(text[i + k]));
        }
        i += len;
    }
    return out;
}

// Walks internal text character by character: escapes give their raw byte,
// everything else its Unicode character (0 when it has none).
template <typename OnRaw, typename OnChar>
void walk_internal(std::string_view text, OnRaw on_raw, OnChar on_char) {
    nls_init();
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            on_raw(lead);
            continue;
        }
        if (is_lead_byte(lead)) {
            if (i + 1 >= text.size()) {
                on_char(kNoChar);
                break;
            }
            auto trail = static_cast<unsigned char>(text[++i]);
            int raw = escaped_byte(lead, trail);
            if (raw >= 0) on_raw(static_cast<unsigned char>(raw));
            else on_char(Cp932Tables::get().to_unicode(lead, trail));
            continue;
        }
        on_char(Cp932Tables::get().to_unicode(lead, 0));
    }
}

std::string utf8_out(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    walk_internal(
        text, [&](unsigned char b) { out += static_cast<char>(b); },
        [&](char32_t c) {
            if (c == kNoChar) out += '?';
            else append_utf8(out, c);
        });
    return out;
}

// One iconv descriptor, reset before each use.
class Iconv {
public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Iconv() {
        if (ok()) iconv_close(cd_);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

// Converts one Unicode character into the codeset; false when it has no form.
bool unicode_to_codeset(const Iconv& cd, char32_t c, std::string& out) {
    unsigned char in[4] = {static_cast<unsigned char>(c), static_cast<unsigned char>(c >> 8),
                           static_cast<unsigned char>(c >> 16), static_cast<unsigned char>(c >> 24)};
    char buffer[16];
    char* inp = reinterpret_cast<char*>(in);
    char* outp = buffer;
    std::size_t inleft = 4, outleft = sizeof buffer;
    iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd.get(), &inp, &inleft, &outp, &outleft) == static_cast<std::size_t>(-1)) return false;
    if (iconv(cd.get(), nullptr, nullptr, &outp, &outleft) == static_cast<std::size_t>(-1)) return false;
    out.append(buffer, sizeof buffer - outleft);
    return true;
}

// Decodes the character at text[i] from decoder's codeset; the number of
// bytes it takes, 0 when the bytes there are no character of it.
std::size_t decode_codeset_char(const Iconv& decoder, std::string_view text, std::size_t i, char32_t& c) {
    unsigned char u[4];
    char* inp = const_cast<char*>(text.data() + i);
    char* outp = reinterpret_cast<char*>(u);
    std::size_t inleft = text.size() - i, outleft = 4;
    iconv(decoder.get(), nullptr, nullptr, nullptr, nullptr);
    iconv(decoder.get(), &inp, &inleft, &outp, &outleft);
    std::size_t consumed = static_cast<std::size_t>(inp - (text.data() + i));
    if (outleft != 0 || consumed == 0) return 0;
    c = static_cast<char32_t>(u[0] | u[1] << 8 | u[2] << 16 | u[3] << 24);
    return consumed;
}

// A multi-byte form of a codeset may hold ASCII bytes (GB18030's four-byte
// forms do): those stand for themselves, as no escape can carry them.
void append_escapes(std::string& out, std::string_view bytes) {
    for (char byte : bytes) {
        auto raw = static_cast<unsigned char>(byte);
        if (raw < 0x80) out += static_cast<char>(raw);
        else append_escape(out, raw);
    }
}

std::string codeset_in(std::string_view text, const Iconv& decoder, const Iconv& encoder) {
    if (!decoder.ok() || !encoder.ok()) return utf8_in(text);
    const Cp932Tables& tables = Cp932Tables::get();
    std::string out;
    std::string check;
    for (std::size_t i = 0; i < text.size();) {
        auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            out += static_cast<char>(byte);
            ++i;
            continue;
        }
        char32_t c;
        std::size_t consumed = decode_codeset_char(decoder, text, i, c);
        if (consumed == 0) {
            append_escape(out, byte);
            ++i;
            continue;
        }
        unsigned code = tables.from_unicode(c);
        check.clear();
        bool round_trip = unicode_to_codeset(encoder, c, check) && check == text.substr(i, consumed);
        if (code != 0 && round_trip) append_code(out, code);
        else append_escapes(out, text.substr(i, consumed));
        i += consumed;
    }
    return out;
}

std::string codeset_out(std::string_view text, const Iconv& encoder) {
    if (!encoder.ok()) return utf8_out(text);
    std::string out;
    walk_internal(
        text, [&](unsigned char b) { out += static_cast<char>(b); },
        [&](char32_t c) {
            if (c == kNoChar || !unicode_to_codeset(encoder, c, out)) out += '?';
        });
    return out;
}

bool is_utf8_name(const std::string& codeset) {
    std::string upper = codeset;
    to_upper_dbcs(upper);
    return upper == "UTF-8" || upper == "UTF8";
}

std::unique_ptr<Converter>& system_instance() {
    static std::unique_ptr<Converter> converter;
    return converter;
}

}  // namespace

struct Converter::Descriptors {
    Iconv decoder;
    Iconv encoder;
    explicit Descriptors(const std::string& codeset)
        : decoder("UTF-32LE", codeset.c_str()), encoder(codeset.c_str(), "UTF-32LE") {}
};

Converter::Converter(std::string codeset) : codeset_(std::move(codeset)), utf8_(is_utf8_name(codeset_)) {
    if (!utf8_) descriptors_ = std::make_shared<Descriptors>(codeset_);
}

std::string Converter::to_internal(std::string_view outside) const {
    if (is_ascii(outside)) return std::string(outside);
    return utf8_ ? utf8_in(outside) : codeset_in(outside, descriptors_->decoder, descriptors_->encoder);
}

std::string Converter::to_external(std::string_view internal) const {
    if (is_ascii(internal)) return std::string(internal);
    return utf8_ ? utf8_out(internal) : codeset_out(internal, descriptors_->encoder);
}

namespace {

bool is_plain_ascii(const std::string& codeset) {
    return codeset.empty() || codeset == "ANSI_X3.4-1968" || codeset == "ASCII" || codeset == "US-ASCII";
}

}  // namespace

// A plain-ASCII locale (C, POSIX) means UTF-8 outside: the character
// classes follow, so that the terminal is sent UTF-8 and its widths are
// known, as they would be in C.UTF-8. Where that locale is missing the
// characters stay as the locale has them.
void encoding_init() {
    nls_init();
    std::string codeset = nl_langinfo(CODESET);
    if (is_plain_ascii(codeset)) {
        if (!std::setlocale(LC_CTYPE, "C.UTF-8")) std::setlocale(LC_CTYPE, "C.utf8");
        codeset = "UTF-8";
    }
    system_instance() = std::make_unique<Converter>(codeset);
}

const Converter& system_converter() {
    if (!system_instance()) system_instance() = std::make_unique<Converter>("UTF-8");
    return *system_instance();
}

std::string to_internal(std::string_view outside) { return system_converter().to_internal(outside); }
std::string to_external(std::string_view internal) { return system_converter().to_external(internal); }

std::string utf8_to_internal(std::string_view utf8) { return is_ascii(utf8) ? std::string(utf8) : utf8_in(utf8); }
std::string internal_to_utf8(std::string_view internal) {
    return is_ascii(internal) ? std::string(internal) : utf8_out(internal);
}

bool is_valid_utf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        char32_t c;
        std::size_t len = decode_utf8(text, i, c);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

namespace {

bool lisp_source_is_utf8(std::string_view raw) {
    return raw.starts_with("\xEF\xBB\xBF") || (!is_ascii(raw) && is_valid_utf8(raw));
}

std::string utf8_lisp_source_to_internal(std::string_view raw) {
    if (raw.starts_with("\xEF\xBB\xBF")) return utf8_to_internal(raw.substr(3));
    return utf8_in(raw);
}

}  // namespace

std::string lisp_source_to_internal(std::string_view raw) {
    return lisp_source_is_utf8(raw) ? utf8_lisp_source_to_internal(raw) : std::string(raw);
}

std::string lisp_source_to_internal(std::string&& raw) {
    return lisp_source_is_utf8(raw) ? utf8_lisp_source_to_internal(raw) : std::move(raw);
}

namespace {

// The length of the code page 932 character at raw[i] that is kept as it
// is: 1 for ASCII and half-width katakana, 2 for a pair with a standard
// (not private-use) character; 0 for anything that becomes escapes.
std::size_t kept_cp932_length(std::string_view raw, std::size_t i) {
    auto lead = static_cast<unsigned char>(raw[i]);
    if (lead < 0x80 || (lead >= 0xA1 && lead <= 0xDF)) return 1;
    if (!is_lead_byte(lead) || i + 1 >= raw.size()) return 0;
    char32_t c = Cp932Tables::get().to_unicode(lead, static_cast<unsigned char>(raw[i + 1]));
    return c != kNoChar && !is_private_use(c) ? 2 : 0;
}

// Appends escapes of the UTF-8 form of a character.
void append_utf8_escapes(std::string& out, char32_t c) {
    std::string utf8;
    append_utf8(utf8, c);
    append_escapes(out, utf8);
}

bool is_cp932_name(const std::string& codeset) {
    std::string upper = codeset;
    to_upper_dbcs(upper);
    return upper == "CP932" || upper == "MS932" || upper == "WINDOWS-31J" || upper == "IBM-943";
}

}  // namespace

std::string cp932_bytes_to_internal(std::string_view raw) {
    nls_init();
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size();) {
        std::size_t kept = kept_cp932_length(raw, i);
        if (kept > 0) {
            out.append(raw.substr(i, kept));
            i += kept;
            continue;
        }
        // A lead byte and a byte in the trail range stay together, as a
        // decoder would take them, so the next character starts after them.
        std::size_t length = is_lead_byte(raw[i]) && i + 1 < raw.size() &&
                                     is_trail_byte(static_cast<unsigned char>(raw[i + 1]))
                                 ? 2
                                 : 1;
        append_escapes(out, raw.substr(i, length));
        i += length;
    }
    return out;
}

struct CodePageNames::Decoder {
    Iconv iconv;
    explicit Decoder(const std::string& codeset) : iconv("UTF-32LE", codeset.c_str()) {}
};

CodePageNames::CodePageNames(std::string codeset) : codeset_(std::move(codeset)), cp932_(is_cp932_name(codeset_)) {
    if (!cp932_) decoder_ = std::make_shared<Decoder>(codeset_);
}

bool CodePageNames::valid() const { return cp932_ || decoder_->iconv.ok(); }

std::string CodePageNames::to_internal(std::string_view raw) const {
    if (is_ascii(raw)) return std::string(raw);
    if (cp932_ || !decoder_->iconv.ok()) return cp932_bytes_to_internal(raw);
    const Cp932Tables& tables = Cp932Tables::get();
    std::string out;
    for (std::size_t i = 0; i < raw.size();) {
        auto byte = static_cast<unsigned char>(raw[i]);
        char32_t c;
        std::size_t consumed = byte < 0x80 ? 0 : decode_codeset_char(decoder_->iconv, raw, i, c);
        if (byte < 0x80) {
            out += static_cast<char>(byte);
            ++i;
        } else if (consumed == 0) {
            append_escape(out, byte);
            ++i;
        } else {
            unsigned code = tables.from_unicode(c);
            if (code != 0) append_code(out, code);
            else append_utf8_escapes(out, c);
            i += consumed;
        }
    }
    return out;
}

char32_t cp932_to_unicode(unsigned char lead, unsigned char trail) {
    return Cp932Tables::get().to_unicode(lead, trail);
}

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace util
