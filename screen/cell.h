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
    friend bool operator==(const Cell&, const Cell&) = default;
};
static_assert(sizeof(Cell) == 2, "a cell is exactly two bytes");

// What a cell is to the character it is part of, as the window that wrote
// it decides from its own cells: a single-byte character, the lead or the
// trail byte of a double-byte pair whose halves are both shown, or a lone
// half (its partner is cut off by an edge or covered) that shows as a
// substitute. So a pair never forms across two windows.
enum class CellKind : unsigned char { Single = 0, Lead, Trail, Lone };

// The kinds of cells[0..n-1] taken by themselves: pairs are found from the
// first cell on, a lead byte without a trail byte after it is lone.
void scan_kinds(const Cell* cells, int n, CellKind* kinds);

// True when any character byte of cells[0..n-1] is above 0x7F (every cell
// then is a single-byte character, whatever its neighbours).
bool has_high_byte(const Cell* cells, int n);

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
