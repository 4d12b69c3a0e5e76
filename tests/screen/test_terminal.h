// A small terminal of the tests' own: it reads back the bytes the output
// sends, as far as the output uses a terminal (cursor addressing, colours,
// bold, reverse, clearing, wide characters), so a test can see what a
// terminal would show.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "screen/glyph_row.h"

namespace screen {
namespace {

int width_of(char32_t c) { return c >= 0x1100 ? 2 : 1; }

// The terminal the capabilities above describe, as far as the output
// uses it. Colours are ANSI numbers; -1 is the terminal's own.
struct TestTerminal {
    struct Place {
        char32_t ch = U' ';
        int fg = -1, bg = -1;
        bool bold = false, reverse = false;
    };

    TestTerminal(int width, int height) : columns(width), rows(height), places(static_cast<std::size_t>(width * height)) {}

    Place& at(int column, int row) { return places[static_cast<std::size_t>(row * columns + column)]; }

    void feed(const std::string& bytes) {
        for (std::size_t i = 0; i < bytes.size();) {
            if (bytes[i] == '\x1b') i = escape(bytes, i + 1);
            else i = character(bytes, i);
        }
    }

    std::size_t escape(const std::string& bytes, std::size_t i) {
        if (bytes[i] == '(') return i + 2;  // ESC ( B: the character set
        if (bytes[i] != '[') return i + 1;  // ESC = and ESC >
        std::vector<int> numbers{0};
        bool is_private = false;
        for (++i; i < bytes.size(); ++i) {
            char c = bytes[i];
            if (c == '?') is_private = true;
            else if (c >= '0' && c <= '9') numbers.back() = numbers.back() * 10 + (c - '0');
            else if (c == ';') numbers.push_back(0);
            else break;
        }
        char final = bytes[i];
        if (is_private) return i + 1;
        if (final == 'H') {
            y = std::max(numbers[0], 1) - 1;
            x = numbers.size() > 1 ? std::max(numbers[1], 1) - 1 : 0;
            pending_wrap = false;
        } else if (final == 'J') {
            for (Place& p : places) p = Place{};
        } else if (final == 'm') {
            for (int n : numbers) select(n);
        }
        return i + 1;
    }

    void select(int n) {
        if (n == 0) style = Place{};
        else if (n == 1) style.bold = true;
        else if (n == 7) style.reverse = true;
        else if (n >= 30 && n <= 37) style.fg = n - 30;
        else if (n >= 90 && n <= 97) style.fg = n - 90 + 8;
        else if (n >= 40 && n <= 47) style.bg = n - 40;
        else if (n >= 100 && n <= 107) style.bg = n - 100 + 8;
    }

    std::size_t character(const std::string& bytes, std::size_t i) {
        auto lead = static_cast<unsigned char>(bytes[i]);
        int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t ch = length == 1 ? lead : lead & (0x3F >> (length - 1));
        for (int k = 1; k < length; ++k) ch = (ch << 6) | (static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]) & 0x3F);
        put(ch);
        return i + static_cast<std::size_t>(length);
    }

    void put(char32_t ch) {
        int w = width_of(ch);
        if (pending_wrap) {
            pending_wrap = false;
            x = 0;
            if (++y == rows) {
                scrolled = true;
                y = rows - 1;
            }
        }
        Place place = style;
        place.ch = ch;
        at(x, y) = place;
        if (w == 2) at(x + 1, y) = Place{0, style.fg, style.bg, style.bold, style.reverse};
        x += w;
        if (x >= columns) {
            x = columns - 1;
            pending_wrap = true;
        }
    }

    int columns, rows;
    std::vector<Place> places;
    int x = 0, y = 0;
    bool pending_wrap = false;
    bool scrolled = false;
    Place style;
};

// What a 16-colour terminal should show for a glyph.
void expect_shows(TestTerminal& terminal, const std::vector<std::vector<Glyph>>& picture, int round) {
    for (int y = 0; y < terminal.rows; ++y) {
        for (const Glyph& g : picture[static_cast<std::size_t>(y)]) {
            const TestTerminal::Place& p = terminal.at(g.column, y);
            static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
            int fg = kAnsi[g.attr & 7] + (g.attr & 8), bg = kAnsi[(g.attr >> 4) & 7] + ((g.attr >> 4) & 8);
            ASSERT_TRUE(p.ch == g.ch && p.fg == fg && p.bg == bg && p.reverse == g.reverse)
                << "round " << round << " at " << g.column << "," << y << ": shows U+" << std::hex
                << static_cast<unsigned>(p.ch) << " fg " << std::dec << p.fg << " bg " << p.bg;
        }
    }
}

}  // namespace
}  // namespace screen
