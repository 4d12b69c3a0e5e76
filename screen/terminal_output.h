// The bytes that bring a terminal from what it shows to the next picture.
//
// It keeps a copy of what the terminal was last sent, glyph by glyph, and
// sends only the runs of a row that differ: the cursor moved once per run
// (or short unchanged stretches written over again, where that is
// shorter), the colours set only where they change, each style's sequence
// made once. The sequences come from the terminal's description
// (terminfo); nothing here writes to the terminal itself.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "screen/glyph_row.h"

namespace screen {

// The parts of a terminal description the output uses; empty when the
// terminal lacks one. Parameterized ones are in terminfo form.
struct TerminalCapabilities {
    std::string cursor_address;  // cup
    std::string clear_screen;    // clear
    std::string exit_attributes;  // sgr0
    std::string bold;
    std::string reverse;
    std::string set_foreground;  // setaf (ANSI colour numbers) or setf (PC order)
    std::string set_background;  // setab or setb
    bool ansi_colours = true;    // false: setf/setb
    int colours = 0;
    std::string enter_full_screen;  // smcup
    std::string leave_full_screen;  // rmcup
    std::string keypad_on;          // smkx
    std::string keypad_off;         // rmkx
    std::string cursor_invisible;   // civis
    std::string cursor_normal;      // cnorm
    std::string cursor_very_visible;  // cvvis
    bool auto_margins = false;      // am: writing the last column wraps
    bool defers_wrap = false;       // xenl: ... only when the next character comes

    // The description of the terminal curses has loaded.
    static TerminalCapabilities from_terminfo();
};

class TerminalOutput {
public:
    explicit TerminalOutput(TerminalCapabilities capabilities);

    // Clears the screen, of a new size or after it was lost (a resize, a
    // program run in the terminal): every row is then sent whole.
    void forget(int columns, int rows, std::string& out);

    // Appends to out the bytes that make row y show glyphs (of the row's
    // full width, as layout_row makes them).
    void draw_row(int y, const std::vector<Glyph>& glyphs, std::string& out);

    // visibility 0 hides the cursor, 1 shows it, 2 shows it large; x and
    // y are where it shows.
    void place_cursor(int visibility, int x, int y, std::string& out);

    // Full-screen mode: the alternate screen, keypad keys and a clear
    // screen (enter), and back (leave).
    void enter(int columns, int rows, std::string& out);
    void leave(std::string& out);
    // What leave() sends wherever the cursor is, and what enter() sends
    // before its clear, for a signal handler.
    std::string leave_sequence() const;
    std::string enter_sequence() const;

    int columns() const { return columns_; }
    int colours() const { return caps_.colours; }
    int rows() const { return rows_; }

private:
    struct Shown {
        char32_t ch = 0;
        std::uint16_t style = kUnknownStyle;
        std::uint8_t width = 0;  // 0: the right half of a wide glyph
    };
    static constexpr std::uint16_t kUnknownStyle = 0xFFFF;

    static std::uint16_t style_of(const Glyph& glyph) {
        return static_cast<std::uint16_t>(glyph.attr | (glyph.reverse ? 0x100 : 0));
    }
    void move_to(int x, int y, std::string& out);
    // Writes the glyph where the cursor is and notes it in its row of shown_.
    void send(const Glyph& glyph, std::uint16_t style, Shown* row, std::string& out);
    void change_style(std::uint16_t style, std::string& out);
    const std::string& style_sequence(std::uint16_t style);
    std::string make_style_sequence(std::uint16_t style) const;
    void append_colour(const std::string& capability, int pc_colour, std::string& out) const;

    TerminalCapabilities caps_;
    bool ansi_cursor_address_ = false;  // cup is the common ANSI one
    int columns_ = 0;
    int rows_ = 0;
    std::vector<Shown> shown_;
    // Where the cursor is; x == -1 when unknown (after the last column).
    int cursor_x_ = -1;
    int cursor_y_ = -1;
    std::uint16_t current_style_ = kUnknownStyle;
    int visibility_ = -1;
    std::array<std::string, 512> style_sequences_;
    std::array<bool, 512> style_made_{};
};

}  // namespace screen
