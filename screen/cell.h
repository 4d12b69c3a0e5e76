// One character cell of the text screen and its attribute byte.
//
// A cell is two bytes, the character byte first, then the attribute: the
// layout of PC text video memory. Cell arrays are row-major, one Cell per
// screen column; a double-byte character occupies two neighbouring cells,
// lead byte first.
//
// Attribute = foreground colour + 16 * background colour, colours 0..15 in
// the PC numbering (0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta,
// 6 brown, 7 white, 8..15 their bright forms).
#pragma once

namespace screen {

struct Cell {
    unsigned char ch = ' ';
    unsigned char attr = 7;
};
static_assert(sizeof(Cell) == 2, "a cell is exactly two bytes");

constexpr int kDefaultAttribute = 0x07;    // white on black: every window
constexpr int kReadLineAttribute = 0x70;   // black on white: the input field

constexpr int foreground(int attribute) { return attribute & 0x0F; }
constexpr int background(int attribute) { return (attribute >> 4) & 0x0F; }
constexpr int make_attribute(int fg, int bg) { return (fg & 0x0F) | ((bg & 0x0F) << 4); }

// Foreground and background swap places.
constexpr int reverse_attribute(int attribute) {
    return ((attribute & 0x0F) << 4) | ((attribute >> 4) & 0x0F);
}

}  // namespace screen
