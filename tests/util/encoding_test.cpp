#include "util/encoding.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstddef>
#include <string>

#include "util/dbcs.h"

namespace {

using util::Converter;

// Names as the file system gives them, in UTF-8 unless noted.
struct RoundTripCase {
    const char* label;
    std::string outside;
    std::string internal;  // expected code page 932 form; empty: only the round trip is checked
};

class RoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(RoundTrip, Utf8NamesComeBackByteForByte) {
    const RoundTripCase& c = GetParam();
    Converter utf8("UTF-8");
    std::string internal = utf8.to_internal(c.outside);
    if (!c.internal.empty()) {
        EXPECT_EQ(internal, c.internal) << c.label;
    }
    EXPECT_EQ(utf8.to_external(internal), c.outside) << c.label;
}

INSTANTIATE_TEST_SUITE_P(
    Names, RoundTrip,
    ::testing::Values(
        RoundTripCase{"ascii", "readme.txt", "readme.txt"},
        RoundTripCase{"japanese", "\xE6\x97\xA5\xE6\x9C\xAC.txt", "\x93\xFA\x96\x7B.txt"},
        // katakana so has 0x5C as its second byte
        RoundTripCase{"so", "\xE3\x82\xBD", "\x83\x5C"},
        RoundTripCase{"halfwidth katakana", "\xEF\xBD\xB1", "\xB1"},
        RoundTripCase{"invalid utf8 byte", std::string("a\xFF" "b"), std::string("a\xF0\x42" "b")},
        RoundTripCase{"lone continuation", std::string("\x80"), std::string("\xF0\x80")},
        RoundTripCase{"truncated sequence", std::string("\xE6\x97"), std::string("\xF0\xE6\xF0\x97")},
        RoundTripCase{"outside the code page", "\xF0\x9F\x98\x80", "\xF0\xF0\xF0\x9F\xF0\x98\xF0\x80"},
        RoundTripCase{"private use", "\xEE\x80\x80", "\xF0\xEE\xF0\x80\xF0\x80"},
        // yen sign maps to 0x5C one way only: kept as an escape
        RoundTripCase{"one-way mapping", "\xC2\xA5", "\xF0\xC2\xF0\xA5"},
        RoundTripCase{"overlong slash", std::string("\xC0\xAF"), std::string("\xF0\xC0\xF0\xAF")},
        RoundTripCase{"surrogate", std::string("\xED\xA0\x80"), std::string("\xF0\xED\xF0\xA0\xF0\x80")},
        RoundTripCase{"fd fe ff", std::string("\xFD\xFE\xFF"), std::string("\xF0\x40\xF0\x41\xF0\x42")},
        RoundTripCase{"control bytes", std::string("a\x1B[31m\tb\n"), std::string("a\x1B[31m\tb\n")}),
    [](const auto& param_info) {
        std::string name = param_info.param.label;
        for (char& ch : name)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST(Encoding, EscapePairsStayTogetherAsDoubleByteCharacters) {
    util::nls_init();
    std::string internal = Converter("UTF-8").to_internal(std::string("\xFF"));
    ASSERT_EQ(internal.size(), 2u);
    EXPECT_TRUE(util::is_lead_byte(internal[0]));
}

TEST(Encoding, InternalTextWithoutOutsideFormBecomesQuestionMarks) {
    Converter utf8("UTF-8");
    // a lone lead byte at the end, and bytes that are no character
    EXPECT_EQ(utf8.to_external(std::string("a\x81")), "a?");
    EXPECT_EQ(utf8.to_external(std::string("\x80\xA0")), "??");
}

TEST(Encoding, OtherCodesetsRoundTripAndEscapeWhatTheyCannotHold) {
    Converter latin1("ISO-8859-1");
    std::string e_acute = "\xE9";  // no code page 932 form
    std::string internal = latin1.to_internal(e_acute);
    EXPECT_EQ(internal, "\xF0\xE9");
    EXPECT_EQ(latin1.to_external(internal), e_acute);

    Converter euc("EUC-JP");
    std::string nihon = "\xC6\xFC\xCB\xDC";  // "nihon" in EUC-JP
    internal = euc.to_internal(nihon);
    EXPECT_EQ(internal, "\x93\xFA\x96\x7B");
    EXPECT_EQ(euc.to_external(internal), nihon);

    // GB18030's four-byte forms hold ASCII digits; a character without a
    // code page 932 form keeps them as plain bytes beside the escapes.
    Converter gb("GB18030");
    std::string u0080 = std::string("\x81\x30\x81\x30") + " x";
    internal = gb.to_internal(u0080);
    EXPECT_EQ(internal, "\xF0\x81" "0" "\xF0\x81" "0 x");
    EXPECT_EQ(gb.to_external(internal), u0080);
}

TEST(Encoding, Cp932CharactersMapToUnicode) {
    EXPECT_EQ(util::cp932_to_unicode(0x83, 0x5C), U'\u30BD');
    EXPECT_EQ(util::cp932_to_unicode('A', 0), U'A');
    EXPECT_EQ(util::cp932_to_unicode(0xB1, 0), U'\uFF71');
    EXPECT_EQ(util::cp932_to_unicode(0x80, 0), 0u);
    EXPECT_EQ(util::cp932_to_unicode(0x81, 0x20), 0u);  // not a trail byte
}

// The table is built from iconv a run of pairs at a time; every pair must
// map as iconv maps that pair alone (nothing where it refuses the pair or
// gives anything but one character).
TEST(Encoding, EveryDoubleBytePairMapsAsIconvMapsItAlone) {
    util::nls_init();
    iconv_t cd = iconv_open("UTF-32LE", "CP932");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    int mapped = 0;
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
        if (!util::is_lead_byte(static_cast<char>(lead))) continue;
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail == 0x7F) continue;
            char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            unsigned char out[8];
            char* inp = in;
            char* outp = reinterpret_cast<char*>(out);
            std::size_t inleft = 2, outleft = sizeof out;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            bool one = iconv(cd, &inp, &inleft, &outp, &outleft) != static_cast<std::size_t>(-1) && inleft == 0 &&
                       sizeof out - outleft == 4;
            char32_t alone = one ? static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24) : 0;
            ASSERT_EQ(util::cp932_to_unicode(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)), alone)
                << std::hex << lead << " " << trail;
            mapped += alone != 0;
        }
    }
    iconv_close(cd);
    EXPECT_GT(mapped, 7000) << "the double-byte characters of code page 932";
}

struct SourceCase {
    const char* label;
    std::string raw;
    std::string expected;
};

class LispSource : public ::testing::TestWithParam<SourceCase> {};

TEST_P(LispSource, IsConvertedOnlyWhenItIsUtf8) {
    EXPECT_EQ(util::lisp_source_to_internal(GetParam().raw), GetParam().expected) << GetParam().label;
}

INSTANTIATE_TEST_SUITE_P(
    Files, LispSource,
    ::testing::Values(SourceCase{"ascii", "(setq a 1)", "(setq a 1)"},
                      SourceCase{"utf8", "\"\xE6\x97\xA5\"", "\"\x93\xFA\""},
                      SourceCase{"bom", "\xEF\xBB\xBF(a)", "(a)"},
                      SourceCase{"bom with utf8", "\xEF\xBB\xBF\xE6\x97\xA5", "\x93\xFA"},
                      SourceCase{"already cp932", "\"\x93\xFA\x96\x7B\"", "\"\x93\xFA\x96\x7B\""}));

// A UTF-8 character is found wherever it stands among plain bytes: the
// plain ones are checked eight at a time, the rest one by one.
TEST(LispSourceText, AUtf8CharacterAnywhereMakesTheSourceUtf8) {
    for (std::size_t plain = 0; plain <= 20; ++plain) {
        for (std::size_t at = 0; at <= plain; ++at) {
            std::string raw = std::string(at, 'a') + "\xE6\x97\xA5" + std::string(plain - at, 'b');
            std::string expected = std::string(at, 'a') + "\x93\xFA" + std::string(plain - at, 'b');
            EXPECT_EQ(util::lisp_source_to_internal(raw), expected) << plain << " plain bytes, the character at " << at;
        }
    }
}

}  // namespace

namespace {

// Names an archive stores in a code page: the internal text, and its
// outside form in a UTF-8 system.
struct CodePageCase {
    const char* codeset;
    std::string stored;
    std::string internal;
    std::string utf8;  // what util::Converter("UTF-8") gives back
    const char* why;
};

TEST(CodePageNames, Cp932IsTakenByteForByteOtherCodePagesThroughUnicode) {
    const CodePageCase cases[] = {
        {"CP932", "\x83\x5C\x83\x74\x83\x67\x95\x5C\x8E\xA6.txt", "\x83\x5C\x83\x74\x83\x67\x95\x5C\x8E\xA6.txt",
         "ソフト表示.txt", "0x5C trail bytes stay inside their characters"},
        {"cp932", "\xCA\xDD\xB6\xB8", "\xCA\xDD\xB6\xB8", "ﾊﾝｶｸ", "half-width katakana; the name in any case"},
        {"CP932", "\x87\x40\x87\x9A", "\x87\x40\x87\x9A", "①∵", "NEC row 13, its duplicate of 81 E6 kept"},
        {"CP932", "\xFA\x40\xED\x40", "\xFA\x40\xED\x40", "ⅰ纊", "IBM extension and NEC-selected IBM rows kept"},
        {"CP932", "\xF0\x40", "\xF0\xF0@", "\xF0@", "a user-defined character would read as an escape"},
        {"CP932", "\x85\x9F!", "\xF0\x85\xF0\x9F!", "\x85\x9F!", "an undefined pair: both bytes escaped"},
        {"CP932", "\x80\xA0\xFD\xFE\xFF", "\xF0\x80\xF0\xA0\xF0\x40\xF0\x41\xF0\x42", "\x80\xA0\xFD\xFE\xFF",
         "bytes that are no character"},
        {"CP932", "a\x83", "a\xF0\x83", "a\x83", "a lead byte at the end"},
        {"CP437", "\x9A\xE0.txt", "\xF0\xC3\xF0\x9C\x83\xBF.txt", "Üα.txt",
         "Ü has no code page 932 form: escapes of its UTF-8 bytes; α has one"},
        {"CP1252", "caf\xE9 \x80", "caf\xF0\xC3\xF0\xA9 \xF0\xE2\xF0\x82\xF0\xAC", "café €", "Western names"},
        {"GBK", "\xD6\xD0\xCE\xC4\xBA\xBA", "\x92\x86\x95\xB6\xF0\xE6\xF0\xB1\xF0\x89", "中文汉",
         "hanzi shared with Japanese become kanji"},
        {"CP1252", "\x81x", "\xF0\x81x", "\x81x", "a byte the code page leaves undefined"},
    };
    util::Converter utf8("UTF-8");
    for (const CodePageCase& c : cases) {
        util::CodePageNames names(c.codeset);
        ASSERT_TRUE(names.valid()) << c.codeset;
        std::string internal = names.to_internal(c.stored);
        EXPECT_EQ(internal, c.internal) << c.why;
        EXPECT_EQ(utf8.to_external(internal), c.utf8) << c.why;
    }
}

TEST(CodePageNames, AnUnknownCodePageReadsAsCp932) {
    util::CodePageNames unknown("NO-SUCH-CODE-PAGE");
    EXPECT_FALSE(unknown.valid());
    EXPECT_EQ(unknown.to_internal("\x83\x5C"), "\x83\x5C");
}

// The limit of every Unicode round trip, and why names are taken byte for
// byte where an archiver gives their bytes: code page 932 has two codes
// for some characters (NEC row 13 and the IBM rows repeat others), and
// from Unicode only one of them, the standard one, comes back.
TEST(CodePageNames, DuplicateCodesComeBackInStandardFormThroughUnicode) {
    struct Duplicate {
        std::string kept;
        std::string standard;
    };
    const Duplicate duplicates[] = {
        {"\x87\x9A", "\x81\xE6"},  // because
        {"\xFA\x5B", "\x81\xE6"},  // because, IBM row
        {"\x87\x90", "\x81\xE0"},  // nearly equal
        {"\xFA\x40", "\xEE\xEF"},  // small roman numeral one: the NEC-selected IBM code is lower
    };
    util::Converter utf8("UTF-8");
    util::CodePageNames cp932("CP932");
    for (const Duplicate& d : duplicates) {
        EXPECT_EQ(cp932.to_internal(d.kept), d.kept);
        std::string outside = utf8.to_external(d.kept);
        EXPECT_EQ(utf8.to_internal(outside), d.standard) << outside;
    }
}

}  // namespace
