// Key codes as the keyboard delivers them: a key that produces a character
// is that character's code (1..255); any other key is 256 + its PC scan
// code. The Lisp constants of the same names hold the same values.
#pragma once

namespace screen {

// Not a key: the input has ended (read_key) or nothing is pending (poll_key).
constexpr int kNoKey = -1;
// Not a key: a wait with a time limit ran out (read_key_within).
constexpr int kTimedOut = -2;
// Not a key: the display changed its size. Key sources deliver it like a
// key; read_key and poll_key hand it to the resize handler and go on.
constexpr int kResizeKey = 0x10000;

constexpr int kExtended = 256;  // added to a scan code

// Character keys.
constexpr int K_CTRL_A = 1;
constexpr int K_CTRL_B = 2;
constexpr int K_CTRL_C = 3;
constexpr int K_CTRL_D = 4;
constexpr int K_CTRL_E = 5;
constexpr int K_CTRL_F = 6;
constexpr int K_CTRL_G = 7;
constexpr int K_CTRL_H = 8;
constexpr int K_TAB = 9;
constexpr int K_LF = 10;
constexpr int K_CTRL_K = 11;
constexpr int K_CR = 13;
constexpr int K_CTRL_L = 12;
constexpr int K_CTRL_U = 21;
constexpr int K_CTRL_W = 23;
constexpr int K_CTRL_Z = 26;
constexpr int K_ESC = 27;
constexpr int K_BACKSPACE = K_CTRL_H;

// Function keys and their Shift / Ctrl / Alt forms.
constexpr int K_F1 = 315;     // F1..F10: 315..324
constexpr int K_F11 = 389;
constexpr int K_F12 = 390;
constexpr int K_SHIFT_F1 = 340;  // ..349
constexpr int K_SHIFT_F11 = 391;
constexpr int K_SHIFT_F12 = 392;
constexpr int K_CTRL_F1 = 350;   // ..359
constexpr int K_CTRL_F11 = 393;
constexpr int K_CTRL_F12 = 394;
constexpr int K_ALT_F1 = 360;    // ..369
constexpr int K_ALT_F11 = 395;
constexpr int K_ALT_F12 = 396;

// Cursor and editing keys.
constexpr int K_HOME = 327;
constexpr int K_UP = 328;
constexpr int K_PAGEUP = 329;
constexpr int K_LEFT = 331;
constexpr int K_CENTER = 332;
constexpr int K_RIGHT = 333;
constexpr int K_END = 335;
constexpr int K_DOWN = 336;
constexpr int K_PAGEDOWN = 337;
constexpr int K_INS = 338;
constexpr int K_DEL = 339;
constexpr int K_BACKTAB = 271;
constexpr int K_SHIFT_INS = 260;
constexpr int K_SHIFT_DEL = 261;

constexpr int K_CTRL_SPACE = 258;
constexpr int K_CTRL_AT = 259;
constexpr int K_CTRL_LEFT = 371;
constexpr int K_CTRL_RIGHT = 372;
constexpr int K_CTRL_END = 373;
constexpr int K_CTRL_PAGEDOWN = 374;
constexpr int K_CTRL_HOME = 375;
constexpr int K_CTRL_PAGEUP = 388;
constexpr int K_CTRL_UP = 397;
constexpr int K_CTRL_CENTER = 399;
constexpr int K_CTRL_DOWN = 401;
constexpr int K_CTRL_INS = 402;
constexpr int K_CTRL_DEL = 403;
constexpr int K_CTRL_TAB = 404;

constexpr int K_ALT_ESC = 257;
constexpr int K_ALT_BACKSPACE = 270;
constexpr int K_ALT_RETURN = 284;
constexpr int K_ALT_SPACE = 313;
constexpr int K_ALT_HOME = 407;
constexpr int K_ALT_UP = 408;
constexpr int K_ALT_PAGEUP = 409;
constexpr int K_ALT_LEFT = 411;
constexpr int K_ALT_RIGHT = 413;
constexpr int K_ALT_END = 415;
constexpr int K_ALT_DOWN = 416;
constexpr int K_ALT_PAGEDOWN = 417;
constexpr int K_ALT_INS = 418;
constexpr int K_ALT_DEL = 419;
constexpr int K_ALT_TAB = 421;

// Alt with a character key; letters and punctuation by their scan codes.
constexpr int K_ALT_A = 286;
constexpr int K_ALT_X = 301;
constexpr int K_ALT_0 = 385;
constexpr int K_ALT_1 = 376;  // ..K_ALT_9 = 384
constexpr int K_ALT_MINUS = 386;
constexpr int K_ALT_EQUAL = 387;

}  // namespace screen
