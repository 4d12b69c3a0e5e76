// Translation of what the terminal sends into PC key codes.
//
// curses decodes the escape sequences of the keys terminfo names; keys with
// modifiers that terminfo lacks are taught to curses with the sequences
// xterm sends. Alt+key reaches us as Esc followed at once by the key, and is
// folded into the key's Alt code here.
#pragma once

#include <unordered_map>
#include <vector>

namespace screen {

// PC code of a curses function key number n (KEY_F(n)): F1-F12, and with
// the xterm numbering 13-24 Shift, 25-36 Ctrl, 37-48 Ctrl+Shift (as Ctrl),
// 49-60 Alt. kNoKey for others.
int function_key_code(int n);

// The Alt form of a key code (Alt+x, Alt+F1, Alt+Left ...); kNoKey when the
// PC keyboard has none.
int alt_key_code(int key);

// The key codes of a typed character: ASCII as its code (DEL is Backspace 8,
// NUL is Ctrl-@), anything else as its code page 932 bytes, lead byte first.
void character_key_codes(wchar_t c, std::vector<int>& keys);

// The curses key codes of one terminal and their PC codes.
class TerminalKeys {
public:
    // Needs the curses screen to be current and keypad mode on.
    void setup();
    // PC code of a curses key code (wget_wch answered KEY_CODE_YES), kNoKey
    // for keys that have none.
    int translate(int curses_key) const;

private:
    std::unordered_map<int, int> extended_;  // curses code -> PC code
};

}  // namespace screen
