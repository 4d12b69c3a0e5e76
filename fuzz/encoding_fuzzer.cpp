// The conversions between code page 932 inside and the encodings outside.
// The first byte picks the outside encoding (UTF-8 and codesets a locale
// may name: EUC-JP, Shift_JIS, GB18030, Big5, ISO-8859-1, KOI8-R), the rest
// is the text. Checked:
// - any outside bytes come back byte for byte: to_external(to_internal(x))
//   is x, also for the UTF-8 helpers;
// - what comes in is well-formed code page 932: a lead byte is always
//   followed by a valid second byte;
// - any internal bytes, well-formed or not, convert out without a crash;
// - archive names read in code page 932 are well-formed and lose no byte:
//   with the escapes undone they are the bytes given; read in other code
//   pages they are well-formed.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "util/dbcs.h"
#include "util/encoding.h"

namespace {

const util::Converter& converter(std::uint8_t choice) {
    static const util::Converter kConverters[] = {
        util::Converter("UTF-8"),     util::Converter("EUC-JP"),     util::Converter("SHIFT_JIS"),
        util::Converter("GB18030"),   util::Converter("BIG5"),       util::Converter("ISO-8859-1"),
        util::Converter("KOI8-R"),
    };
    return kConverters[choice % (sizeof kConverters / sizeof kConverters[0])];
}

bool well_formed(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!util::is_lead_byte(text[i])) continue;
        if (++i >= text.size()) return false;
        auto trail = static_cast<unsigned char>(text[i]);
        if (trail < 0x40 || trail == 0x7F || trail > 0xFC) return false;
    }
    return true;
}

void check_round_trip(std::string_view outside, std::string_view inside, std::string_view back) {
    if (!well_formed(inside) || back != outside) __builtin_trap();
}

// The bytes a text read byte for byte as code page 932 stands for: an
// escape gives its raw byte, anything else is itself.
std::string unescaped(std::string_view internal) {
    std::string out;
    for (std::size_t i = 0; i < internal.size(); ++i) {
        auto lead = static_cast<unsigned char>(internal[i]);
        if (!util::is_lead_byte(lead) || i + 1 >= internal.size()) {
            out += internal[i];
            continue;
        }
        if (lead != util::kEscapeLead) {
            out.append(internal.substr(i, 2));
            ++i;
            continue;
        }
        auto trail = static_cast<unsigned char>(internal[++i]);
        if (trail >= 0x40 && trail <= 0x42) out += static_cast<char>(0xFD + (trail - 0x40));
        else if (trail >= 0x80) out += static_cast<char>(trail);
        else __builtin_trap();  // no escape: F0 with an ASCII byte never comes in
    }
    return out;
}

void check_archive_names(std::string_view stored) {
    static const util::CodePageNames kCp932("CP932");
    static const util::CodePageNames kOthers[] = {util::CodePageNames("CP437"), util::CodePageNames("CP1252"),
                                                  util::CodePageNames("GBK")};
    std::string inside = kCp932.to_internal(stored);
    if (!well_formed(inside) || unescaped(inside) != stored) __builtin_trap();
    for (const util::CodePageNames& names : kOthers)
        if (!well_formed(names.to_internal(stored))) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::interpreter();  // the lead-byte table
    if (size == 0) return 0;
    const util::Converter& codeset = converter(data[0]);
    std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    std::string inside = codeset.to_internal(text);
    check_round_trip(text, inside, codeset.to_external(inside));
    std::string utf8_inside = util::utf8_to_internal(text);
    check_round_trip(text, utf8_inside, util::internal_to_utf8(utf8_inside));

    check_archive_names(text);

    // The same bytes taken as internal text.
    codeset.to_external(text);
    util::internal_to_utf8(text);
    util::lisp_source_to_internal(text);
    if (text.size() >= 2) util::cp932_to_unicode(data[1], size > 2 ? data[2] : 0);
    return 0;
}
