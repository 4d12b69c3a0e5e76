// Translation of terminal input into PC key codes.
#include <gtest/gtest.h>

#include <ostream>

#include <clocale>
#include <string>
#include <vector>

#include "screen/keys.h"
#include "screen/terminal_keys.h"
#include "util/encoding.h"

namespace screen {
namespace {

// Checks, from tables of input and expected output, how function key numbers, Alt combinations and
// typed characters become the key codes the program reads. The first two translations map one
// number to one code, with kNoKey where there is none, and share KeyCase. A typed character can
// give several codes, so its cases hold a list. The locale matters only to that last suite, which
// sets it itself.
struct KeyCase {
    int from;
    int to;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.from << " -> " << c.to; }

class FunctionKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(FunctionKeys, XtermNumbering) { EXPECT_EQ(function_key_code(GetParam().from), GetParam().to); }

// Twelve numbers go to each modifier: 1 to 12 plain, 13 to 24 with Shift, 25 to 36 with Ctrl, and
// Alt from 49 to 60. Number 37 gives the same code as 25. Zero, negative numbers and 61 are
// outside the range and give no key.
INSTANTIATE_TEST_SUITE_P(Cases, FunctionKeys,
                         ::testing::Values(KeyCase{1, K_F1}, KeyCase{10, 324}, KeyCase{11, K_F11}, KeyCase{12, K_F12},
                                           KeyCase{13, K_SHIFT_F1}, KeyCase{22, 349}, KeyCase{23, K_SHIFT_F11},
                                           KeyCase{24, K_SHIFT_F12}, KeyCase{25, K_CTRL_F1}, KeyCase{35, K_CTRL_F11},
                                           KeyCase{36, K_CTRL_F12}, KeyCase{37, K_CTRL_F1}, KeyCase{49, K_ALT_F1},
                                           KeyCase{58, 369}, KeyCase{59, K_ALT_F11}, KeyCase{60, K_ALT_F12},
                                           KeyCase{0, kNoKey}, KeyCase{61, kNoKey}, KeyCase{-3, kNoKey}));

class AltKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(AltKeys, PcAltCodes) { EXPECT_EQ(alt_key_code(GetParam().from), GetParam().to); }

// Letters give the same code in either case. 324 is F10, and with Alt it becomes 369, as function
// key 58 does above. A key that already is an Alt code is not translated again, and a byte such as
// 0x82 has no Alt form.
INSTANTIATE_TEST_SUITE_P(
    Cases, AltKeys,
    ::testing::Values(KeyCase{'a', K_ALT_A}, KeyCase{'A', K_ALT_A}, KeyCase{'q', 272}, KeyCase{'x', K_ALT_X},
                      KeyCase{'z', 300}, KeyCase{'m', 306}, KeyCase{'1', K_ALT_1}, KeyCase{'9', 384},
                      KeyCase{'0', 385}, KeyCase{'-', K_ALT_MINUS}, KeyCase{'=', K_ALT_EQUAL}, KeyCase{'[', 282},
                      KeyCase{'\\', 299}, KeyCase{'/', 309}, KeyCase{' ', K_ALT_SPACE}, KeyCase{K_CR, K_ALT_RETURN},
                      KeyCase{K_BACKSPACE, K_ALT_BACKSPACE}, KeyCase{K_TAB, K_ALT_TAB}, KeyCase{K_ESC, K_ALT_ESC},
                      KeyCase{K_F1, K_ALT_F1}, KeyCase{324, 369}, KeyCase{K_F11, K_ALT_F11},
                      KeyCase{K_LEFT, K_ALT_LEFT}, KeyCase{K_DEL, K_ALT_DEL}, KeyCase{K_PAGEDOWN, K_ALT_PAGEDOWN},
                      KeyCase{'!', kNoKey}, KeyCase{0x82, kNoKey}, KeyCase{K_ALT_A, kNoKey}, KeyCase{kNoKey, kNoKey}));

struct CharacterCase {
    wchar_t typed;
    std::vector<int> keys;
};

void PrintTo(const CharacterCase& c, std::ostream* os) { *os << "U+" << std::hex << static_cast<unsigned>(c.typed); }

class TypedCharacters : public ::testing::TestWithParam<CharacterCase> {};

TEST_P(TypedCharacters, ArriveAsCodePage932Bytes) {
    // The locale is set before encoding_init runs; without C.UTF-8 the test stops here.
    ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
    util::encoding_init();
    std::vector<int> keys;
    character_key_codes(GetParam().typed, keys);
    EXPECT_EQ(keys, GetParam().keys);
}

// A double-byte character arrives as two keys, lead byte first. U+00E9 is C3 A9 in UTF-8, and each
// of those bytes follows an 0xF0, which makes four keys.
INSTANTIATE_TEST_SUITE_P(Cases, TypedCharacters,
                         ::testing::Values(CharacterCase{L'a', {'a'}}, CharacterCase{L'\r', {K_CR}},
                                           CharacterCase{0x7F, {K_BACKSPACE}}, CharacterCase{L'\b', {K_BACKSPACE}},
                                           CharacterCase{0, {K_CTRL_AT}}, CharacterCase{0x3042, {0x82, 0xA0}},
                                           CharacterCase{0xFF71, {0xB1}}, CharacterCase{0x65E5, {0x93, 0xFA}},
                                           // Not in the code page: kept as escapes of its UTF-8 bytes.
                                           CharacterCase{0xE9, {0xF0, 0xC3, 0xF0, 0xA9}}));

}  // namespace
}  // namespace screen
