// Texts cut to a number of screen columns, never through a double-byte
// character. Inside wex one byte is one column.
#pragma once

#include <string>
#include <string_view>

namespace util {

constexpr char kCutMark = '~';

// The text when it fits in width columns; otherwise its start and its end
// with kCutMark between them (the end gets a third of the room, so an
// extension or a last path component stays visible). At most width
// columns; one less where a double-byte character would be split.
std::string fit_middle(std::string_view text, int width);

}  // namespace util
