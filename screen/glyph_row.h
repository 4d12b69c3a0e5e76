// How a row of code page 932 cells looks on a Unicode terminal.
//
// The rules keep every byte of a cell away from the terminal: a double-byte
// pair (lead in column x, trail in x+1) becomes one character over exactly
// two columns (the character and a space when it is narrow); an escaped
// byte (0xF0 b) becomes that byte's two hex digits in reverse video; a lone
// lead or trail byte, a control byte (0x00-0x1F, 0x7F) and a byte with no
// character (0x80, 0xA0, 0xFD-0xFF), or a pair whose character the
// terminal cannot show, becomes kSubstitute, one per cell. Which cells
// pair up is what the windows that wrote them said (CellKind), so a half
// cut by a window's edge never pairs with a neighbouring window's byte. Nothing
// double-width ever starts in the last column.
#pragma once

#include <vector>

#include "screen/cell.h"

namespace screen {

constexpr char32_t kSubstitute = U'?';

struct Glyph {
    char32_t ch = U' ';
    int column = 0;       // first column it covers
    int width = 1;        // 1 or 2 columns
    unsigned char attr = kDefaultAttribute;
    bool reverse = false;  // escaped bytes stand out
};

// Display width of a character: 1, 2, or anything else for "cannot show".
using WidthFunction = int (*)(char32_t);

// The terminal's own idea of widths (wcwidth in the current locale).
int locale_width(char32_t c);

// The glyphs for cells[0..n-1], left to right; their widths add up to n.
// kinds (one per cell) say which cells pair up; without them pairs are
// found by scanning the cells themselves.
void layout_row(const Cell* cells, const CellKind* kinds, int n, std::vector<Glyph>& glyphs,
                WidthFunction width = locale_width);
// The glyphs of the cells from..to-1 of a row (cells and kinds point at
// its first column), as the whole row's layout has them there when from
// starts no pair's second half and to-1 ends none's first.
void layout_row_span(const Cell* cells, const CellKind* kinds, int from, int to, std::vector<Glyph>& glyphs,
                     WidthFunction width = locale_width);
inline void layout_row(const Cell* cells, int n, std::vector<Glyph>& glyphs, WidthFunction width = locale_width) {
    layout_row(cells, nullptr, n, glyphs, width);
}

}  // namespace screen
