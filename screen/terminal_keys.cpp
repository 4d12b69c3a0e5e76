#define NCURSES_NOMACROS 1
#include "screen/terminal_keys.h"

// curses.h names its screen type "struct screen", which would collide with
// this namespace; the tag is renamed for this file only.
#define screen curses_screen
#include <curses.h>
#undef screen

#include <climits>
#include <cwchar>
#include <string>

#include "screen/keys.h"
#include "util/encoding.h"

namespace screen {

namespace {

// PC scan codes of the letter keys, 'a' to 'z'.
constexpr int kLetterScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                 49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

struct KeyPair {
    int from;
    int to;
};

// Alt forms of keys that are not letters or digits.
constexpr KeyPair kAltForms[] = {
    {'-', K_ALT_MINUS},     {'=', K_ALT_EQUAL},       {'[', kExtended + 26},    {']', kExtended + 27},
    {';', kExtended + 39},  {'\'', kExtended + 40},   {'`', kExtended + 41},    {'\\', kExtended + 43},
    {',', kExtended + 51},  {'.', kExtended + 52},    {'/', kExtended + 53},    {' ', K_ALT_SPACE},
    {K_CR, K_ALT_RETURN},   {K_BACKSPACE, K_ALT_BACKSPACE}, {K_TAB, K_ALT_TAB}, {K_ESC, K_ALT_ESC},
    {K_F11, K_ALT_F11},     {K_F12, K_ALT_F12},       {K_HOME, K_ALT_HOME},     {K_UP, K_ALT_UP},
    {K_PAGEUP, K_ALT_PAGEUP}, {K_LEFT, K_ALT_LEFT},   {K_RIGHT, K_ALT_RIGHT},   {K_END, K_ALT_END},
    {K_DOWN, K_ALT_DOWN},   {K_PAGEDOWN, K_ALT_PAGEDOWN}, {K_INS, K_ALT_INS},   {K_DEL, K_ALT_DEL},
};

// The keys curses itself names.
constexpr KeyPair kCursesKeys[] = {
    {KEY_UP, K_UP},         {KEY_DOWN, K_DOWN},       {KEY_LEFT, K_LEFT},       {KEY_RIGHT, K_RIGHT},
    {KEY_HOME, K_HOME},     {KEY_END, K_END},         {KEY_PPAGE, K_PAGEUP},    {KEY_NPAGE, K_PAGEDOWN},
    {KEY_IC, K_INS},        {KEY_DC, K_DEL},          {KEY_BTAB, K_BACKTAB},    {KEY_BACKSPACE, K_BACKSPACE},
    {KEY_ENTER, K_CR},      {KEY_B2, K_CENTER},       {KEY_A1, K_HOME},         {KEY_A3, K_PAGEUP},
    {KEY_C1, K_END},        {KEY_C3, K_PAGEDOWN},     {KEY_SIC, K_SHIFT_INS},   {KEY_SDC, K_SHIFT_DEL},
    // Shift with a cursor key is the cursor key on a PC keyboard.
    {KEY_SR, K_UP},         {KEY_SF, K_DOWN},         {KEY_SLEFT, K_LEFT},      {KEY_SRIGHT, K_RIGHT},
    {KEY_SHOME, K_HOME},    {KEY_SEND, K_END},        {KEY_SPREVIOUS, K_PAGEUP}, {KEY_SNEXT, K_PAGEDOWN},
};

// Keys with modifiers: the terminfo name, the xterm sequence used when
// terminfo has none, the PC code. Ctrl+Shift counts as Ctrl, Alt+Shift as
// Alt.
struct ModifiedKey {
    const char* name;
    const char* xterm;
    int code;
};

constexpr ModifiedKey kModifiedKeys[] = {
    {"kUP5", "\033[1;5A", K_CTRL_UP},         {"kDN5", "\033[1;5B", K_CTRL_DOWN},
    {"kRIT5", "\033[1;5C", K_CTRL_RIGHT},     {"kLFT5", "\033[1;5D", K_CTRL_LEFT},
    {"kHOM5", "\033[1;5H", K_CTRL_HOME},      {"kEND5", "\033[1;5F", K_CTRL_END},
    {"kPRV5", "\033[5;5~", K_CTRL_PAGEUP},    {"kNXT5", "\033[6;5~", K_CTRL_PAGEDOWN},
    {"kIC5", "\033[2;5~", K_CTRL_INS},        {"kDC5", "\033[3;5~", K_CTRL_DEL},
    {"kUP6", "\033[1;6A", K_CTRL_UP},         {"kDN6", "\033[1;6B", K_CTRL_DOWN},
    {"kRIT6", "\033[1;6C", K_CTRL_RIGHT},     {"kLFT6", "\033[1;6D", K_CTRL_LEFT},
    {"kUP3", "\033[1;3A", K_ALT_UP},          {"kDN3", "\033[1;3B", K_ALT_DOWN},
    {"kRIT3", "\033[1;3C", K_ALT_RIGHT},      {"kLFT3", "\033[1;3D", K_ALT_LEFT},
    {"kHOM3", "\033[1;3H", K_ALT_HOME},       {"kEND3", "\033[1;3F", K_ALT_END},
    {"kPRV3", "\033[5;3~", K_ALT_PAGEUP},     {"kNXT3", "\033[6;3~", K_ALT_PAGEDOWN},
    {"kIC3", "\033[2;3~", K_ALT_INS},         {"kDC3", "\033[3;3~", K_ALT_DEL},
    {"kUP4", "\033[1;4A", K_ALT_UP},          {"kDN4", "\033[1;4B", K_ALT_DOWN},
    {"kRIT4", "\033[1;4C", K_ALT_RIGHT},      {"kLFT4", "\033[1;4D", K_ALT_LEFT},
    {"kDN", "\033[1;2B", K_DOWN},             {"kUP", "\033[1;2A", K_UP},
    {nullptr, "\033[1;5E", K_CTRL_CENTER},    {nullptr, "\033[27;5;9~", K_CTRL_TAB},
};

// Codes we hand to define_key for sequences curses does not know; far
// above the codes curses assigns to terminfo's own extended keys.
constexpr int kOwnCodeBase = 0x4000;

int lookup(const KeyPair* table, std::size_t count, int from) {
    for (std::size_t i = 0; i < count; ++i)
        if (table[i].from == from) return table[i].to;
    return kNoKey;
}

bool usable(const char* capability) { return capability && capability != reinterpret_cast<char*>(-1) && *capability; }

}  // namespace

int function_key_code(int n) {
    if (n < 1 || n > 60) return kNoKey;
    int group = (n - 1) / 12;  // plain, Shift, Ctrl, Ctrl+Shift, Alt
    int f = (n - 1) % 12;      // 0-based function key
    static constexpr int kFirst[5] = {K_F1, K_SHIFT_F1, K_CTRL_F1, K_CTRL_F1, K_ALT_F1};
    static constexpr int kEleven[5] = {K_F11, K_SHIFT_F11, K_CTRL_F11, K_CTRL_F11, K_ALT_F11};
    return f < 10 ? kFirst[group] + f : kEleven[group] + (f - 10);
}

int alt_key_code(int key) {
    if (key >= 'a' && key <= 'z') return kExtended + kLetterScan[key - 'a'];
    if (key >= 'A' && key <= 'Z') return kExtended + kLetterScan[key - 'A'];
    if (key >= '1' && key <= '9') return K_ALT_1 + (key - '1');
    if (key == '0') return K_ALT_0;
    if (key >= K_F1 && key < K_F1 + 10) return K_ALT_F1 + (key - K_F1);
    return lookup(kAltForms, std::size(kAltForms), key);
}

void character_key_codes(wchar_t c, std::vector<int>& keys) {
    if (c == 0) {
        keys.push_back(K_CTRL_AT);
    } else if (c == 0x7F) {
        keys.push_back(K_BACKSPACE);
    } else if (c > 0 && c < 0x80) {
        keys.push_back(static_cast<int>(c));
    } else {
        char bytes[MB_LEN_MAX];
        std::mbstate_t state{};
        std::size_t length = std::wcrtomb(bytes, c, &state);
        if (length == static_cast<std::size_t>(-1)) return;  // not typable here: never arrives
        for (char b : util::to_internal(std::string_view(bytes, length)))
            keys.push_back(static_cast<unsigned char>(b));
    }
}

void TerminalKeys::setup() {
    extended_.clear();
    int own = kOwnCodeBase;
    for (const ModifiedKey& key : kModifiedKeys) {
        if (key.name) {
            const char* sequence = tigetstr(key.name);
            int code = usable(sequence) ? key_defined(sequence) : 0;
            if (code > 0) extended_.emplace(code, key.code);
        }
        // The xterm sequence too: terminals send it whatever terminfo says.
        int code = key_defined(key.xterm);
        if (code == 0 && define_key(key.xterm, own) == OK) code = own++;
        if (code > 0) extended_.emplace(code, key.code);
    }
}

int TerminalKeys::translate(int curses_key) const {
    if (curses_key > KEY_F0 && curses_key <= KEY_F(63)) return function_key_code(curses_key - KEY_F0);
    int code = lookup(kCursesKeys, std::size(kCursesKeys), curses_key);
    if (code != kNoKey) return code;
    auto it = extended_.find(curses_key);
    return it == extended_.end() ? kNoKey : it->second;
}

}  // namespace screen
