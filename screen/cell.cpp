/*
 * Classifies character cells as single bytes, halves of double-byte pairs or lone halves, and
 * tests them for high bytes.
 */
#include "screen/cell.h"

#include "util/dbcs.h"

namespace screen {

namespace {

bool is_trail_byte(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

}  // namespace

void scan_kinds(const Cell* cells, int n, CellKind* kinds) {
    for (int x = 0; x < n;) {
        if (!util::is_lead_byte(cells[x].ch)) {
            kinds[x++] = CellKind::Single;
        } else if (x + 1 < n && is_trail_byte(cells[x + 1].ch)) {
            kinds[x] = CellKind::Lead;
            kinds[x + 1] = CellKind::Trail;
            // Skipping both cells keeps a trail byte that is also in the lead range from starting
            // another pair.
            x += 2;
        } else {
            kinds[x++] = CellKind::Lone;
        }
    }
}

bool has_high_byte(const Cell* cells, int n) {
    // Bit 7 survives the OR if one byte has it; n of 0 gives false.
    unsigned char any = 0;
    for (int x = 0; x < n; ++x) any = static_cast<unsigned char>(any | cells[x].ch);
    return (any & 0x80) != 0;
}

}  // namespace screen
