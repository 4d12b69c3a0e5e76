#define NCURSES_NOMACROS 1
#include "screen/curses_backend.h"

// curses.h names its screen type "struct screen", which would collide with
// this namespace; the tag is renamed for this file only.
#define screen curses_screen
#include <curses.h>
#undef screen
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "screen/glyph_row.h"
#include "screen/terminal_guard.h"
#include "screen/terminal_keys.h"
#include "util/dbcs.h"
#include "util/terminal_handoff.h"

namespace screen {

namespace {

constexpr int kEscDelayMs = 50;
// Consecutive failed reads after which the input counts as gone.
constexpr int kMaxReadFailures = 100;

// PC colour numbers 0..7 in curses terms; bright forms are +8.
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// Curses attributes and colour pair for each PC attribute byte. Pairs are
// made on first use: on a terminal with 16 or more colours every attribute
// has its own pair; with 8, bright foregrounds are bold and bright
// backgrounds take their dark form.
class ColourMap {
public:
    void setup() {
        colour_ = has_colors();
        // The terminal's own colours stay as pair 0: curses can clear to
        // them with one sequence, where a terminal without background
        // colour erase (tmux) would otherwise get every row of blanks
        // written out before the picture is drawn over them.
        if (colour_) {
            start_color();
            use_default_colors();
        }
        colours_ = colour_ ? COLORS : 0;
        pairs_ = colour_ ? COLOR_PAIRS : 0;
        std::fill(std::begin(pair_), std::end(pair_), 0);
        next_pair_ = 1;
    }

    int colours() const { return colours_; }

    void style(unsigned char attribute, attr_t& attrs, short& pair) {
        int fg = attribute & 0x0F, bg = attribute >> 4;
        attrs = A_NORMAL;
        pair = 0;
        if (!colour_) {
            if (bg != 0) attrs |= A_REVERSE;
            if (fg & 8) attrs |= A_BOLD;
            return;
        }
        bool sixteen = colours_ >= 16;
        int key = sixteen ? attribute : ((fg & 7) | ((bg & 7) << 3));
        if (!sixteen && (fg & 8)) attrs |= A_BOLD;
        if (pair_[key] == 0 && next_pair_ < pairs_ && next_pair_ <= 0x7FFF) {
            short f = static_cast<short>(kCursesColour[fg & 7] + (sixteen && (fg & 8) ? 8 : 0));
            short b = static_cast<short>(kCursesColour[bg & 7] + (sixteen && (bg & 8) ? 8 : 0));
            if (init_pair(static_cast<short>(next_pair_), f, b) == OK) pair_[key] = static_cast<short>(next_pair_++);
        }
        pair = pair_[key];  // 0 (the terminal's default colours) when pairs ran out
    }

private:
    bool colour_ = false;
    int colours_ = 0;
    int pairs_ = 0;
    short pair_[256] = {};
    int next_pair_ = 1;
};

// Bytes that end full-screen mode, for the signal handler.
std::string leave_sequence() {
    std::string bytes;
    for (const char* name : {"sgr0", "cnorm", "rmkx", "rmcup"}) {
        const char* cap = tigetstr(name);
        if (cap && cap != reinterpret_cast<char*>(-1)) bytes += cap;
    }
    return bytes;
}

}  // namespace

// The terminal hand-off while the back end is open.
class CursesHandoff : public util::TerminalHandoff {
public:
    explicit CursesHandoff(CursesBackend& backend) : backend_(backend) {}
    void leave() override { backend_.suspend(); }
    void enter() override { backend_.resume(); }

private:
    CursesBackend& backend_;
};

struct CursesBackend::Impl {
    explicit Impl(CursesBackend& owner) : handoff(owner) {}

    SCREEN* terminal = nullptr;
    std::FILE* out = nullptr;
    std::FILE* in = nullptr;
    int columns = 0;
    int rows = 0;
    std::vector<Cell> cells;
    std::vector<char> dirty;  // per row
    CursorShape shape{6, 7};
    CursorPosition cursor{};
    bool cursor_visible = false;
    int shown_visibility = -1;  // last curs_set value
    bool suspended = false;
    bool blocking_mode = false;
    ColourMap colours;
    TerminalKeys keys;
    std::deque<int> pending;  // decoded keys not yet delivered
    CursesHandoff handoff;
    std::vector<Glyph> glyphs;
    std::vector<cchar_t> line;

    bool in_range(int x, int y, int n) const {
        return n >= 1 && x >= 0 && y >= 0 && y < rows && x < columns && n <= columns - x;
    }
    Cell* at(int x, int y) { return &cells[static_cast<std::size_t>(y) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(x)]; }

    void mark_all_dirty() { std::fill(dirty.begin(), dirty.end(), 1); }

    void draw_row(int y, int width) {
        layout_row(at(0, y), width, glyphs);
        line.resize(glyphs.size());
        for (std::size_t i = 0; i < glyphs.size(); ++i) {
            const Glyph& g = glyphs[i];
            attr_t attrs;
            short pair;
            colours.style(g.attr, attrs, pair);
            if (g.reverse) attrs |= A_REVERSE;
            wchar_t text[2] = {static_cast<wchar_t>(g.ch), L'\0'};
            setcchar(&line[i], text, attrs, pair, nullptr);
        }
        mvwadd_wchnstr(stdscr, y, 0, line.data(), static_cast<int>(line.size()));
    }

    void place_cursor(int lines, int cols) {
        bool show = cursor_visible && cursor.x < cols && cursor.y < lines;
        int visibility = !show ? 0 : (shape.end - shape.start >= 4 ? 2 : 1);
        if (visibility != shown_visibility && curs_set(visibility) != ERR) shown_visibility = visibility;
        leaveok(stdscr, show ? FALSE : TRUE);
        if (show) wmove(stdscr, cursor.y, cursor.x);
    }

    void flush() {
        if (!terminal || suspended) return;
        int lines = std::min(rows, LINES), cols = std::min(columns, COLS);
        for (int y = 0; y < lines; ++y) {
            if (!dirty[static_cast<std::size_t>(y)]) continue;
            draw_row(y, cols);
            dirty[static_cast<std::size_t>(y)] = 0;
        }
        place_cursor(lines, cols);
        wnoutrefresh(stdscr);
        doupdate();
    }

    // After a resize or a hand-off: everything is drawn again.
    void repaint() {
        mark_all_dirty();
        clearok(curscr, TRUE);
        flush();
    }

    void set_blocking(bool wait) {
        if (wait == blocking_mode) return;
        wtimeout(stdscr, wait ? -1 : 0);
        blocking_mode = wait;
    }

    // Reads what the terminal sends and decodes it into pending keys.
    // False when nothing came (no wait) or the input is gone (wait).
    bool read_keys(bool wait) {
        set_blocking(wait);
        for (int failures = 0; failures < kMaxReadFailures;) {
            wint_t ch = 0;
            int result = wget_wch(stdscr, &ch);
            if (result == KEY_CODE_YES) {
                if (ch == KEY_RESIZE) {
                    repaint();
                    if (!wait) return false;
                    continue;
                }
                int code = keys.translate(static_cast<int>(ch));
                if (code != kNoKey) {
                    pending.push_back(code);
                    return true;
                }
                if (!wait) return false;
                continue;  // a key with no PC code never arrives
            }
            if (result == OK) {
                std::size_t before = pending.size();
                std::vector<int> codes;
                character_key_codes(static_cast<wchar_t>(ch), codes);
                pending.insert(pending.end(), codes.begin(), codes.end());
                if (pending.size() > before) return true;
                if (!wait) return false;
                continue;
            }
            if (!wait) return false;
            if (errno != EINTR) ++failures;
        }
        return false;
    }

    int take() {
        int key = pending.front();
        pending.pop_front();
        return key;
    }

    int next_key(bool wait) {
        if (!terminal || suspended) return kNoKey;
        if (pending.empty() && !read_keys(wait)) return kNoKey;
        int key = take();
        if (key != K_ESC || !pending.empty()) return key;
        // Esc with another key already waiting is Alt with that key.
        if (!read_keys(false)) return K_ESC;
        int alt = pending.size() == 1 ? alt_key_code(pending.front()) : kNoKey;
        if (alt == kNoKey) {
            pending.push_front(K_ESC);
            return take();
        }
        pending.pop_front();
        return alt;
    }
};

CursesBackend::CursesBackend() : impl_(std::make_unique<Impl>(*this)) {}

CursesBackend::~CursesBackend() { close(); }

bool CursesBackend::open(std::FILE* out, std::FILE* in, const char* term_type) {
    Impl& d = *impl_;
    if (d.terminal || !out || !in) return false;
    util::nls_init();
    termios modes{};
    bool have_modes = tcgetattr(fileno(in), &modes) == 0;
    d.terminal = newterm(term_type, out, in);
    if (!d.terminal) return false;
    set_term(d.terminal);
    // Until a screen has once come back from endwin(), ncurses writes to
    // the terminal after every cursor move: a full picture went out as
    // some 150 small writes. Leaving at once, before anything is drawn,
    // lets the first update below come back and every update after it
    // reach the terminal in as few writes as its buffer allows.
    endwin();
    d.out = out;
    d.in = in;
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    meta(stdscr, TRUE);
    idlok(stdscr, FALSE);
    scrollok(stdscr, FALSE);
    if (!std::getenv("ESCDELAY")) set_escdelay(kEscDelayMs);
    d.blocking_mode = true;
    wtimeout(stdscr, -1);
    d.colours.setup();
    d.keys.setup();
    d.columns = COLS;
    d.rows = LINES;
    d.cells.assign(static_cast<std::size_t>(d.columns) * static_cast<std::size_t>(d.rows), Cell{});
    d.dirty.assign(static_cast<std::size_t>(d.rows), 0);
    d.cursor = CursorPosition{};
    d.cursor_visible = false;
    d.shown_visibility = -1;
    d.suspended = false;
    arm_terminal_guard(have_modes ? &modes : nullptr, fileno(in), fileno(out), leave_sequence());
    util::set_terminal_handoff(&d.handoff);
    return true;
}

void CursesBackend::close() {
    Impl& d = *impl_;
    if (!d.terminal) return;
    if (util::terminal_handoff() == &d.handoff) util::set_terminal_handoff(nullptr);
    set_term(d.terminal);
    if (!d.suspended) {
        curs_set(1);
        endwin();
    }
    disarm_terminal_guard();
    delscreen(d.terminal);
    d.terminal = nullptr;
    d.pending.clear();
    std::fflush(d.out);
}

bool CursesBackend::is_open() const { return impl_->terminal != nullptr; }
int CursesBackend::colours() const { return impl_->colours.colours(); }

ScreenSize CursesBackend::size() const { return ScreenSize{impl_->columns, impl_->rows}; }

ScreenSize CursesBackend::current_size() {
    Impl& d = *impl_;
    winsize ws{};
    if (d.out && ioctl(fileno(d.out), TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0)
        return ScreenSize{ws.ws_col, ws.ws_row};
    return d.terminal ? ScreenSize{COLS, LINES} : ScreenSize{d.columns, d.rows};
}

void CursesBackend::read_cells(Cell* dest, int x, int y, int n) {
    Impl& d = *impl_;
    if (!d.in_range(x, y, n)) return;
    std::copy_n(d.at(x, y), n, dest);
}

void CursesBackend::write_cells(const Cell* src, int x, int y, int n) {
    Impl& d = *impl_;
    if (!d.in_range(x, y, n)) return;
    std::copy_n(src, n, d.at(x, y));
    d.dirty[static_cast<std::size_t>(y)] = 1;
}

void CursesBackend::write_masked(const Cell* src, const unsigned char* mask, int x, int y, int n) {
    Impl& d = *impl_;
    if (!d.in_range(x, y, n)) return;
    Cell* row = d.at(x, y);
    for (int i = 0; i < n; ++i) {
        if (!mask[i]) continue;
        row[i] = src[i];
        d.dirty[static_cast<std::size_t>(y)] = 1;
    }
}

void CursesBackend::write_nchar(unsigned char ch, unsigned char attr, int x, int y, int n) {
    Impl& d = *impl_;
    if (n < 1 || !d.in_range(x, y, 1)) return;
    std::size_t start = static_cast<std::size_t>(y) * static_cast<std::size_t>(d.columns) + static_cast<std::size_t>(x);
    std::size_t count = std::min(static_cast<std::size_t>(n), d.cells.size() - start);
    std::fill_n(d.cells.begin() + static_cast<std::ptrdiff_t>(start), count, Cell{ch, attr});
    std::size_t last_row = (start + count - 1) / static_cast<std::size_t>(d.columns);
    for (std::size_t r = static_cast<std::size_t>(y); r <= last_row; ++r) d.dirty[r] = 1;
}

CursorShape CursesBackend::cursor_shape() { return impl_->shape; }

void CursesBackend::set_cursor_shape(CursorShape shape) {
    impl_->shape = shape;
    impl_->cursor_visible = true;
}

void CursesBackend::hide_cursor() { impl_->cursor_visible = false; }
CursorPosition CursesBackend::cursor_position() { return impl_->cursor; }

void CursesBackend::set_cursor_position(int x, int y) {
    Impl& d = *impl_;
    if (d.in_range(x, y, 1)) d.cursor = CursorPosition{x, y};
}

void CursesBackend::flush() { impl_->flush(); }

void CursesBackend::suspend() {
    Impl& d = *impl_;
    if (!d.terminal || d.suspended) return;
    d.flush();
    def_prog_mode();
    curs_set(1);
    endwin();
    std::fflush(d.out);
    d.suspended = true;
    d.shown_visibility = -1;
    set_terminal_guard_active(false);
}

void CursesBackend::resume() {
    Impl& d = *impl_;
    if (!d.terminal || !d.suspended) return;
    reset_prog_mode();
    d.suspended = false;
    set_terminal_guard_active(true);
    d.repaint();
}

int CursesBackend::next_key(bool wait) { return impl_->next_key(wait); }

}  // namespace screen
