#define NCURSES_NOMACROS 1
#include "screen/terminal_output.h"

// curses.h names its screen type "struct screen", which would collide with
// this namespace; the tag is renamed for this file only.
#define screen curses_screen
#include <curses.h>
#undef screen

#include <charconv>
#include <climits>
#include <string_view>
#include <cwchar>
#include <utility>

namespace screen {

namespace {

// Unchanged columns between two changed runs of a row that are written
// again rather than jumped: a cursor address costs about this many bytes.
constexpr int kShortGap = 6;

// The cursor address of nearly every terminal in use. It is sent at least
// once for every row that changes, so it is made here without the general
// formatter, byte for byte as that would make it.
constexpr std::string_view kAnsiCursorAddress = "\x1b[%i%p1%d;%p2%dH";

void append_number(std::string& out, int n) {
    char digits[16];
    char* end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    out.append(digits, static_cast<std::size_t>(end - digits));
}

void append_ansi_cursor_address(std::string& out, int y, int x) {
    out += "\x1b[";
    append_number(out, y + 1);
    out += ';';
    append_number(out, x + 1);
    out += 'H';
}

// PC colour numbers 0..7 as ANSI numbers; bright forms are +8 in both.
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Delays ("$<5>", "$<2*/>") are for real serial lines; a terminal
// program needs none, and they must never reach it as text.
void append_without_delays(std::string& out, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '$' && i + 1 < text.size() && text[i + 1] == '<') {
            std::size_t end = text.find('>', i + 2);
            bool delay = end != std::string_view::npos &&
                         text.substr(i + 2, end - i - 2).find_first_not_of("0123456789.*/") == std::string_view::npos;
            if (delay) {
                i = end;
                continue;
            }
        }
        out += text[i];
    }
}

std::string without_delays(std::string_view text) {
    std::string plain;
    append_without_delays(plain, text);
    return plain;
}

std::string string_capability(const char* name) {
    const char* value = tigetstr(name);
    if (!value || value == reinterpret_cast<const char*>(-1)) return {};
    return value;
}

void append_parameterized(std::string& out, const std::string& capability, int a, int b = 0) {
    if (capability.empty()) return;
    if (const char* text = tiparm(capability.c_str(), a, b)) append_without_delays(out, text);
}

// A character above ASCII in the locale's encoding; '?' for each column
// where it has none.
void append_character(char32_t ch, int width, std::string& out) {
    char bytes[MB_LEN_MAX];
    std::mbstate_t state{};
    std::size_t length = std::wcrtomb(bytes, static_cast<wchar_t>(ch), &state);
    if (length == static_cast<std::size_t>(-1)) out.append(static_cast<std::size_t>(width), '?');
    else out.append(bytes, length);
}

struct NamedString {
    std::string TerminalCapabilities::*member;
    const char* name;
};

// The capabilities sent as they are; the parameterized ones (cup and the
// colours) are read apart.
constexpr NamedString kPlainStrings[] = {
    {&TerminalCapabilities::clear_screen, "clear"},
    {&TerminalCapabilities::exit_attributes, "sgr0"},
    {&TerminalCapabilities::bold, "bold"},
    {&TerminalCapabilities::reverse, "rev"},
    {&TerminalCapabilities::enter_full_screen, "smcup"},
    {&TerminalCapabilities::leave_full_screen, "rmcup"},
    {&TerminalCapabilities::keypad_on, "smkx"},
    {&TerminalCapabilities::keypad_off, "rmkx"},
    {&TerminalCapabilities::cursor_invisible, "civis"},
    {&TerminalCapabilities::cursor_normal, "cnorm"},
    {&TerminalCapabilities::cursor_very_visible, "cvvis"},
};

}  // namespace

TerminalCapabilities TerminalCapabilities::from_terminfo() {
    TerminalCapabilities caps;
    for (const NamedString& plain : kPlainStrings) caps.*plain.member = string_capability(plain.name);
    caps.cursor_address = string_capability("cup");
    caps.set_foreground = string_capability("setaf");
    caps.set_background = string_capability("setab");
    if (caps.set_foreground.empty() || caps.set_background.empty()) {
        caps.set_foreground = string_capability("setf");
        caps.set_background = string_capability("setb");
        caps.ansi_colours = false;
    }
    int colours = tigetnum("colors");
    caps.colours = caps.set_foreground.empty() || caps.set_background.empty() || colours < 8 ? 0 : colours;
    caps.auto_margins = tigetflag("am") > 0;
    caps.defers_wrap = tigetflag("xenl") > 0;
    return caps;
}

TerminalOutput::TerminalOutput(TerminalCapabilities capabilities)
    : caps_(std::move(capabilities)), ansi_cursor_address_(caps_.cursor_address == kAnsiCursorAddress) {
    // The parameterized ones lose theirs once their parameters are in.
    for (const NamedString& plain : kPlainStrings) caps_.*plain.member = without_delays(caps_.*plain.member);
}

void TerminalOutput::forget(int columns, int rows, std::string& out) {
    columns_ = columns > 0 ? columns : 0;
    rows_ = rows > 0 ? rows : 0;
    shown_.assign(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_), Shown{});
    out += caps_.exit_attributes;
    out += caps_.clear_screen;
    current_style_ = kUnknownStyle;
    cursor_x_ = 0;  // a clear puts the cursor home
    cursor_y_ = 0;
}

void TerminalOutput::enter(int columns, int rows, std::string& out) {
    out += enter_sequence();
    forget(columns, rows, out);
    visibility_ = -1;
}

void TerminalOutput::leave(std::string& out) {
    if (rows_ > 0) move_to(0, rows_ - 1, out);
    out += leave_sequence();
    current_style_ = kUnknownStyle;
    visibility_ = -1;
    cursor_x_ = cursor_y_ = -1;
}

std::string TerminalOutput::enter_sequence() const { return caps_.enter_full_screen + caps_.keypad_on; }

std::string TerminalOutput::leave_sequence() const {
    return caps_.exit_attributes + caps_.cursor_normal + caps_.keypad_off + caps_.leave_full_screen;
}

// Small enough to be inlined into draw_row: it runs for every glyph sent.
inline void TerminalOutput::send(const Glyph& glyph, std::uint16_t style, Shown* row, std::string& out) {
    if (style != current_style_) change_style(style, out);
    if (glyph.ch < 0x80) out += static_cast<char>(glyph.ch);
    else append_character(glyph.ch, glyph.width, out);
    auto width = static_cast<std::uint8_t>(glyph.width);
    row[glyph.column] = Shown{glyph.ch, style, width};
    if (width == 2) row[glyph.column + 1] = Shown{0, style, 0};
    cursor_x_ += width;
    // After the last column the terminal may or may not have wrapped yet.
    if (cursor_x_ >= columns_) cursor_x_ = -1;
}

void TerminalOutput::draw_row(int y, const std::vector<Glyph>& glyphs, std::string& out) {
    if (y < 0 || y >= rows_) return;
    Shown* row = shown_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(columns_);
    // With automatic margins and no deferred wrap, the last cell of the
    // screen cannot be written without scrolling it.
    bool last_cell_scrolls = y == rows_ - 1 && caps_.auto_margins && !caps_.defers_wrap;
    const std::size_t count = glyphs.size();
    std::size_t at_cursor = count;  // the glyph where the cursor stands, on this row
    for (std::size_t i = 0; i < count; ++i) {
        const Glyph& glyph = glyphs[i];
        if (glyph.column < 0 || glyph.column + glyph.width > columns_) break;
        std::uint16_t style = style_of(glyph);
        const Shown& now = row[glyph.column];
        if (now.ch == glyph.ch && now.style == style && now.width == glyph.width) continue;
        if (last_cell_scrolls && glyph.column + glyph.width >= columns_) continue;
        bool there = cursor_y_ == y && cursor_x_ == glyph.column;
        if (!there && cursor_y_ == y && at_cursor < i && glyphs[at_cursor].column == cursor_x_ &&
            glyph.column - cursor_x_ <= kShortGap) {
            // Write the short unchanged stretch again when it needs no
            // change of colour: shorter than moving over it.
            bool plain = true;
            for (std::size_t j = at_cursor; j < i && plain; ++j) plain = style_of(glyphs[j]) == current_style_;
            if (plain) {
                for (std::size_t j = at_cursor; j < i; ++j) send(glyphs[j], current_style_, row, out);
                there = true;
            }
        }
        if (!there) move_to(glyph.column, y, out);
        send(glyph, style, row, out);
        at_cursor = i + 1;
    }
}

void TerminalOutput::place_cursor(int visibility, int x, int y, std::string& out) {
    if (visibility > 0 && x >= 0 && y >= 0 && x < columns_ && y < rows_) move_to(x, y, out);
    if (visibility == visibility_) return;
    if (visibility == 0) out += caps_.cursor_invisible;
    else if (visibility == 2 && !caps_.cursor_very_visible.empty()) out += caps_.cursor_very_visible;
    else out += caps_.cursor_normal;
    visibility_ = visibility;
}

void TerminalOutput::move_to(int x, int y, std::string& out) {
    if (cursor_y_ == y && cursor_x_ == x) return;
    if (ansi_cursor_address_) append_ansi_cursor_address(out, y, x);
    else append_parameterized(out, caps_.cursor_address, y, x);
    cursor_x_ = x;
    cursor_y_ = y;
}

void TerminalOutput::change_style(std::uint16_t style, std::string& out) {
    out += style_sequence(style);
    current_style_ = style;
}

const std::string& TerminalOutput::style_sequence(std::uint16_t style) {
    if (!style_made_[style]) {
        style_sequences_[style] = make_style_sequence(style);
        style_made_[style] = true;
    }
    return style_sequences_[style];
}

// From the terminal's plain attributes: a colour terminal gets both
// colours (with 8 colours, a bright foreground is bold and a bright
// background takes its dark form); one without colour shows a coloured
// background reversed and a bright foreground bold.
std::string TerminalOutput::make_style_sequence(std::uint16_t style) const {
    int attribute = style & 0xFF;
    int fg = attribute & 0x0F, bg = attribute >> 4;
    bool reverse = (style & 0x100) != 0;
    std::string sequence = caps_.exit_attributes;
    if (caps_.colours >= 8) {
        bool sixteen = caps_.colours >= 16;
        if (!sixteen && (fg & 8)) sequence += caps_.bold;
        append_colour(caps_.set_foreground, sixteen ? fg : fg & 7, sequence);
        append_colour(caps_.set_background, sixteen ? bg : bg & 7, sequence);
    } else {
        if (fg & 8) sequence += caps_.bold;
        reverse = reverse || bg != 0;
    }
    if (reverse) sequence += caps_.reverse;
    return sequence;
}

// setf and setb number the colours in PC order already.
void TerminalOutput::append_colour(const std::string& capability, int pc_colour, std::string& out) const {
    int number = caps_.ansi_colours ? kAnsiColour[pc_colour & 7] + (pc_colour & 8) : pc_colour;
    append_parameterized(out, capability, number);
}

}  // namespace screen
