// Internal text made safe for a terminal that reads the standard error
// stream (--batch), by the rules the screen follows for its cells: a
// control byte (other than a line feed or a tab), a lone lead or trail
// byte and a byte with no character become '?', and an escaped byte
// (0xF0 b, a byte of a name with no code page 932 form) is written as \xHH.
// No byte of a hostile file name then reaches the terminal as a control
// sequence.
#pragma once

#include <string>
#include <string_view>

namespace util {

std::string terminal_safe(std::string_view internal);

}  // namespace util
