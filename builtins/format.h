// The formatter behind sprintf: the C library's printf conventions for
// arguments of one word (integers and texts), parsed and checked here so that
// no argument is read that is not there and no integer is ever taken for the
// address of a text.
//
// Conversions: d i u o x X with the flags - + space # 0, a field width and a
// precision (each a number or *), and the length modifiers hh, h and l (l is
// the 32-bit word itself); c with flags - and a width; s with flags -, a
// width and a precision; %% gives one percent sign.
//
// Arguments: an integer conversion or a * takes an Integer, nil counting as
// 0; s takes a String or a Symbol (its name). Any other pairing is a
// mismatch, and the whole call fails (FormatError, no partial text): a
// script bug is reported rather than guessed at. The same holds for a format
// that asks for more arguments than there are and for conversions without a
// meaning here (floating point e E f F g G a A, n, p, other length
// modifiers, positional $ arguments, a format ending inside a conversion).
// Arguments beyond those the format uses are ignored, as printf does.
//
// The text is cut at kFormatLimit bytes, never in the middle of a
// double-byte character; a precision cuts an s argument the same way. %c of
// 0 writes a NUL, which ends the text as it would end a C string.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "lisp/cell.h"

namespace builtins {

// The text of a 4096-byte buffer without its terminator.
constexpr std::size_t kFormatLimit = 4095;

enum class FormatError {
    None,
    MissingArgument,  // the format wants more arguments than were given
    Mismatch,         // an argument of the wrong kind for its conversion
    Unsupported,      // a conversion that has no meaning here
};

struct FormatResult {
    std::string text;
    FormatError error = FormatError::None;
    int argument = 0;  // 1-based number (after the format) of the argument at fault
};

FormatResult format_text(std::string_view format, std::span<const lisp::Cell* const> args);

}  // namespace builtins
