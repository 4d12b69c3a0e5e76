/*
 * Turns a row of cells into glyphs for a Unicode terminal. layout_row scans for the cell kinds
 * when the caller has none, then layout_row_span walks the cells and hands pairs and singles to a
 * RowBuilder, which appends to the caller's vector. Each step adds glyphs over exactly as many
 * columns as the cells it consumes, so later columns stay aligned.
 */
#include "screen/glyph_row.h"

#include <algorithm>
#include <cwchar>

#include "util/dbcs.h"
#include "util/encoding.h"

namespace screen {

namespace {

bool is_trail_byte(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

// The raw byte an escape pair stands for, or -1 when the pair is no escape.
int escaped_byte(unsigned char lead, unsigned char trail) {
    if (lead != util::kEscapeLead) return -1;
    if (trail >= 0x80 && trail <= 0xFC) return trail;
    // 0xFD to 0xFF lie past the last trail value, so they travel as 0x40 to 0x42: trail 0x41 gives
    // 0xFD + 1 = 0xFE.
    if (trail >= 0x40 && trail <= 0x42) return 0xFD + (trail - 0x40);
    return -1;
}

bool is_private_use(char32_t c) { return c >= 0xE000 && c <= 0xF8FF; }

char32_t hex_digit(int v) { return static_cast<char32_t>(v < 10 ? U'0' + v : U'A' + v - 10); }

class RowBuilder {
public:
    RowBuilder(std::vector<Glyph>& glyphs, WidthFunction width) : glyphs_(glyphs), width_(width) {}

    void add(char32_t ch, int column, int width, unsigned char attr, bool reverse = false) {
        glyphs_.push_back(Glyph{ch, column, width, attr, reverse});
    }
    void substitute(const Cell& cell, int column) { add(kSubstitute, column, 1, cell.attr); }

    // Two cells; answers false when they form no character the terminal shows.
    bool pair(const Cell& lead, const Cell& trail, int column) {
        int raw = escaped_byte(lead.ch, trail.ch);
        if (raw >= 0) {
            add(hex_digit(raw >> 4), column, 1, lead.attr, true);
            add(hex_digit(raw & 0x0F), column + 1, 1, trail.attr, true);
            return true;
        }
        char32_t c = util::cp932_to_unicode(lead.ch, trail.ch);
        // Both false returns come before anything is added, so the caller can still fill the two
        // columns itself.
        if (c == 0 || is_private_use(c)) return false;
        int w = width_(c);
        if (w == 2) {
            add(c, column, 2, lead.attr);
        } else if (w == 1) {
            add(c, column, 1, lead.attr);
            add(U' ', column + 1, 1, trail.attr);
        } else {
            return false;
        }
        return true;
    }

    void single(const Cell& cell, int column) {
        unsigned char b = cell.ch;
        if (b >= 0x20 && b < 0x7F) {
            add(b, column, 1, cell.attr);
            return;
        }
        // Control bytes get 0 here and end as kSubstitute, as does a character that would not fit
        // its one cell.
        char32_t c = b >= 0x80 ? util::cp932_to_unicode(b, 0) : 0;
        if (c != 0 && width_(c) == 1) add(c, column, 1, cell.attr);
        else substitute(cell, column);
    }

private:
    std::vector<Glyph>& glyphs_;
    WidthFunction width_;
};

}  // namespace

int locale_width(char32_t c) { return ::wcwidth(static_cast<wchar_t>(c)); }

void layout_row(const Cell* cells, const CellKind* kinds, int n, std::vector<Glyph>& glyphs, WidthFunction width) {
    std::vector<CellKind> scanned;
    if (!kinds) {
        // A negative n cast to size_t would ask for a huge vector.
        scanned.resize(static_cast<std::size_t>(std::max(n, 0)));
        scan_kinds(cells, n, scanned.data());
        kinds = scanned.data();
    }
    layout_row_span(cells, kinds, 0, n, glyphs, width);
}

void layout_row_span(const Cell* cells, const CellKind* kinds, int from, int to, std::vector<Glyph>& glyphs,
                     WidthFunction width) {
    glyphs.clear();
    RowBuilder row(glyphs, width);
    // Glyph columns count from the start of the row, not from the start of the span.
    for (int x = std::max(from, 0); x < to;) {
        const Cell& cell = cells[x];
        // Kinds and bytes must both agree before two cells join, and the look-ahead stays inside
        // the span.
        if (kinds[x] == CellKind::Lead && x + 1 < to && kinds[x + 1] == CellKind::Trail &&
            util::is_lead_byte(cell.ch) && is_trail_byte(cells[x + 1].ch)) {
            if (!row.pair(cell, cells[x + 1], x)) {
                row.substitute(cell, x);
                row.substitute(cells[x + 1], x + 1);
            }
            x += 2;
        } else if (kinds[x] == CellKind::Single && !util::is_lead_byte(cell.ch)) {
            row.single(cell, x);
            ++x;
        } else {
            row.substitute(cell, x);  // a lone half
            ++x;
        }
    }
}

}  // namespace screen
