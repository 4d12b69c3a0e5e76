#define NCURSES_NOMACROS 1
#include "screen/curses_backend.h"

// curses.h names its screen type "struct screen", which would collide with
// this namespace; the tag is renamed for this file only.
#define screen curses_screen
#include <curses.h>
#undef screen
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "screen/curses_width.h"
#include "screen/glyph_row.h"
#include "screen/terminal_guard.h"
#include "screen/terminal_keys.h"
#include "screen/terminal_output.h"
#include "util/dbcs.h"
#include "util/terminal_handoff.h"

namespace screen {

namespace {

constexpr int kEscDelayMs = 50;
// Consecutive failed reads after which the input counts as gone.
constexpr int kMaxReadFailures = 100;
// How long a terminal that takes no output is waited for, per try.
constexpr int kOutputWaitMs = 1000;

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
    WINDOW* input = nullptr;  // keys are read through it; curses draws nothing
    std::FILE* out = nullptr;
    std::FILE* in = nullptr;
    int columns = 0;
    int rows = 0;
    int width = 0;  // see terminal_columns
    std::vector<Cell> cells;
    std::vector<CellKind> kinds;  // one per cell, as the writers said
    // Per row, the columns written since the last flush that changed:
    // [from, to), empty when from >= to. Only they are laid out and
    // compared with what the terminal shows.
    struct Changed {
        int from = 0;
        int to = 0;
    };
    std::vector<Changed> changed;
    std::vector<CellKind> scanned;  // kinds of cells written without them
    CursorShape shape{6, 7};
    CursorPosition cursor{};
    bool cursor_visible = false;
    bool suspended = false;
    bool entered = false;  // the terminal is in full-screen mode
    bool redraw_all = false;  // the next flush clears and draws everything
    int timeout_mode = -1;  // the read timeout set on input: -1 waits, 0 polls
    std::unique_ptr<TerminalOutput> output;
    TerminalKeys keys;
    std::deque<int> pending;  // decoded keys not yet delivered
    CursesHandoff handoff;
    std::vector<Glyph> glyphs;
    std::string bytes;  // what the next write sends

    bool in_range(int x, int y, int n) const {
        return n >= 1 && x >= 0 && y >= 0 && y < rows && x < columns && n <= columns - x;
    }
    std::size_t index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(x);
    }
    Cell* at(int x, int y) { return &cells[index(x, y)]; }
    CellKind* kind_at(int x, int y) { return &kinds[index(x, y)]; }

    void take_size(int new_columns, int new_rows) {
        columns = std::max(new_columns, 0);
        rows = std::max(new_rows, 0);
        cells.assign(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), Cell{});
        kinds.assign(cells.size(), CellKind::Single);
        changed.assign(static_cast<std::size_t>(rows), Changed{0, columns});
        redraw_all = true;
    }

    void mark_all_changed() { std::fill(changed.begin(), changed.end(), Changed{0, columns}); }

    void mark_changed(int y, int from, int to) {
        Changed& row = changed[static_cast<std::size_t>(y)];
        if (row.from >= row.to) row = Changed{from, to};
        else row = Changed{std::min(row.from, from), std::max(row.to, to)};
    }

    // The kinds a writer gave, or those of the cells taken by themselves.
    const CellKind* kinds_of(const Cell* src, const CellKind* given, int n) {
        if (given) return given;
        scanned.resize(static_cast<std::size_t>(n));
        scan_kinds(src, n, scanned.data());
        return scanned.data();
    }

    // Writes n cells at (x, y), marking only those that differ.
    void store(const Cell* src, const CellKind* src_kinds, int x, int y, int n) {
        Cell* cell = at(x, y);
        CellKind* kind = kind_at(x, y);
        int first = 0, last = n - 1;
        while (first < n && cell[first] == src[first] && kind[first] == src_kinds[first]) ++first;
        if (first == n) return;
        while (cell[last] == src[last] && kind[last] == src_kinds[last]) --last;
        std::copy(src + first, src + last + 1, cell + first);
        std::copy(src_kinds + first, src_kinds + last + 1, kind + first);
        mark_changed(y, x + first, x + last + 1);
    }

    // The changed columns of a row, one more each way (a double-width
    // character beside them may have been cut or joined by the change),
    // widened to whole characters: a span starts and ends where no trail
    // byte's pair goes on.
    Changed span_to_draw(int y, int shown_columns) {
        Changed span = changed[static_cast<std::size_t>(y)];
        int from = std::max(span.from - 1, 0), to = std::min(span.to + 1, shown_columns);
        const CellKind* kind = kind_at(0, y);
        while (from > 0 && kind[from] == CellKind::Trail) --from;
        while (to < shown_columns && kind[to] == CellKind::Trail) ++to;
        return Changed{from, to};
    }

    // The terminal's size: its lines as curses last learnt them, its width
    // as found at the start (curses is started one column wide, see
    // curses_width.h) until curses learns it at a resize.
    int terminal_columns() const { return std::max(width, 0); }
    int terminal_lines() const { return std::max(LINES, 0); }

    // One write for the whole update, however the terminal takes it.
    void send_bytes() {
        std::fflush(out);
        const char* data = bytes.data();
        std::size_t left = bytes.size();
        while (left > 0) {
            ssize_t written = ::write(fileno(out), data, left);
            if (written < 0) {
                if (errno == EINTR) continue;
                // Output left non-blocking by another program: wait until
                // the terminal takes more.
                pollfd ready{fileno(out), POLLOUT, 0};
                if ((errno == EAGAIN || errno == EWOULDBLOCK) && ::poll(&ready, 1, kOutputWaitMs) > 0) continue;
                break;  // the terminal is gone; nothing more to show it
            }
            data += written;
            left -= static_cast<std::size_t>(written);
        }
        bytes.clear();
    }

    void place_cursor(int lines, int cols) {
        bool show = cursor_visible && cursor.x < cols && cursor.y < lines;
        int visibility = !show ? 0 : (shape.end - shape.start >= 4 ? 2 : 1);
        output->place_cursor(visibility, cursor.x, cursor.y, bytes);
    }

    void flush() {
        if (!terminal || suspended) return;
        int cols = terminal_columns(), lines = terminal_lines();
        // The whole screen is drawn the first time, and whenever what it
        // showed is lost: a new size, a stop and continue, a repaint.
        bool lost = resumed_after_stop() || redraw_all || output->columns() != cols || output->rows() != lines;
        if (!entered || lost) {
            if (entered) output->forget(cols, lines, bytes);
            else output->enter(cols, lines, bytes);
            entered = true;
            redraw_all = false;
            mark_all_changed();
        }
        int shown_lines = std::min(rows, lines), shown_cols = std::min(columns, cols);
        for (int y = 0; y < shown_lines; ++y) {
            Changed& row = changed[static_cast<std::size_t>(y)];
            if (row.from >= row.to) continue;
            Changed span = span_to_draw(y, shown_cols);
            layout_row_span(at(0, y), kind_at(0, y), span.from, span.to, glyphs);
            output->draw_row(y, glyphs, bytes);
            row = Changed{};
        }
        place_cursor(shown_lines, shown_cols);
        send_bytes();
    }

    // After a resize or a hand-off: everything is drawn again.
    void repaint() {
        redraw_all = true;
        flush();
    }

    // Out of full-screen mode, the terminal in the user's own modes.
    void leave() {
        if (entered) {
            output->leave(bytes);
            send_bytes();
            entered = false;
        }
        reset_shell_mode();
    }

    void set_timeout(int milliseconds) {
        if (milliseconds == timeout_mode) return;
        wtimeout(input, milliseconds);
        timeout_mode = milliseconds;
    }

    // Reads what the terminal sends and decodes it into pending keys:
    // waiting (-1), not waiting (0) or for a time. False when nothing came
    // (no wait, or the time ran out) or the input is gone (wait). A resize
    // is a key of its own: the picture is sent at the terminal's new size
    // at once, and the program lays the screen out again when it takes it.
    bool read_keys(int milliseconds) {
        bool wait = milliseconds < 0;
        set_timeout(milliseconds);
        for (int failures = 0; failures < kMaxReadFailures;) {
            wint_t ch = 0;
            int result = wget_wch(input, &ch);
            if (result == KEY_CODE_YES) {
                if (ch == KEY_RESIZE) {
                    width = COLS;
                    repaint();
                    pending.push_back(kResizeKey);
                    return true;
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
            else flush();  // a stop and continue may have taken the screen
        }
        return false;
    }

    int take() {
        int key = pending.front();
        pending.pop_front();
        return key;
    }

    int next_key(bool wait) { return next_key_within(wait ? -1 : 0, kNoKey); }

    // -1: wait; 0: only what is there; else a time limit, after which
    // `none` is the answer.
    int next_key_within(int milliseconds, int none) {
        if (!terminal || suspended) return kNoKey;
        if (pending.empty() && !read_keys(milliseconds)) return milliseconds > 0 ? none : kNoKey;
        int key = take();
        if (key != K_ESC || !pending.empty()) return key;
        // Esc with another key already waiting is Alt with that key.
        if (!read_keys(0)) return K_ESC;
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
    int width = reported_terminal_width(fileno(out));
    {
        std::optional<OneColumnStart> narrow;
        if (width > 0) narrow.emplace();
        d.terminal = newterm(term_type, out, in);
    }
    if (!d.terminal) return false;
    set_term(d.terminal);
    d.width = width > 0 ? width : COLS;
    // Curses reads the keys and keeps the terminal modes; the pictures are
    // drawn here (terminal_output.h), so curses leaves the screen at once
    // and never comes back. Keys are read through a pad, which curses does
    // not refresh before a read as it would a window.
    endwin();
    TerminalCapabilities caps = TerminalCapabilities::from_terminfo();
    d.input = newpad(1, 1);
    if (caps.cursor_address.empty() || caps.clear_screen.empty() || !d.input) {
        if (d.input) delwin(d.input);
        d.input = nullptr;
        delscreen(d.terminal);
        d.terminal = nullptr;
        return false;
    }
    d.output = std::make_unique<TerminalOutput>(std::move(caps));
    d.out = out;
    d.in = in;
    raw();
    noecho();
    nonl();
    keypad(d.input, TRUE);
    meta(d.input, TRUE);
    if (!std::getenv("ESCDELAY")) set_escdelay(kEscDelayMs);
    d.timeout_mode = -1;
    wtimeout(d.input, -1);
    d.keys.setup();
    d.columns = d.terminal_columns();
    d.rows = d.terminal_lines();
    d.take_size(d.columns, d.rows);
    d.redraw_all = false;
    d.cursor = CursorPosition{};
    d.cursor_visible = false;
    d.suspended = false;
    d.entered = false;
    arm_terminal_guard(have_modes ? &modes : nullptr, fileno(in), fileno(out), d.output->leave_sequence(),
                       d.output->enter_sequence());
    return true;
}

void CursesBackend::close() {
    Impl& d = *impl_;
    if (!d.terminal) return;
    set_term(d.terminal);
    if (!d.suspended) d.leave();
    disarm_terminal_guard();
    delwin(d.input);
    d.input = nullptr;
    delscreen(d.terminal);
    d.terminal = nullptr;
    d.output.reset();
    d.pending.clear();
    std::fflush(d.out);
}

bool CursesBackend::is_open() const { return impl_->terminal != nullptr; }
int CursesBackend::colours() const { return impl_->output ? impl_->output->colours() : 0; }
util::TerminalHandoff& CursesBackend::handoff() { return impl_->handoff; }

ScreenSize CursesBackend::size() const { return ScreenSize{impl_->columns, impl_->rows}; }

ScreenSize CursesBackend::current_size() {
    Impl& d = *impl_;
    winsize ws{};
    if (d.out && ioctl(fileno(d.out), TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0)
        return ScreenSize{ws.ws_col, ws.ws_row};
    return d.terminal ? ScreenSize{d.terminal_columns(), d.terminal_lines()} : ScreenSize{d.columns, d.rows};
}

void CursesBackend::resize(ScreenSize size) { impl_->take_size(size.columns, size.rows); }

void CursesBackend::redraw_all() { impl_->redraw_all = true; }

void CursesBackend::read_cells(Cell* dest, int x, int y, int n) {
    Impl& d = *impl_;
    if (!d.in_range(x, y, n)) return;
    std::copy_n(d.at(x, y), n, dest);
}

void CursesBackend::write_cells(const Cell* src, const CellKind* kinds, int x, int y, int n) {
    Impl& d = *impl_;
    if (!d.in_range(x, y, n)) return;
    kinds = d.kinds_of(src, kinds, n);
    d.store(src, kinds, x, y, n);
}

void CursesBackend::write_masked(const Cell* src, const CellKind* kinds, const unsigned char* mask, int x, int y,
                                 int n) {
    Impl& d = *impl_;
    if (!d.in_range(x, y, n)) return;
    kinds = d.kinds_of(src, kinds, n);
    for (int i = 0; i < n;) {
        if (!mask[i]) {
            ++i;
            continue;
        }
        int end = i;
        while (end < n && mask[end]) ++end;
        d.store(src + i, kinds + i, x + i, y, end - i);
        i = end;
    }
}

void CursesBackend::write_nchar(unsigned char ch, unsigned char attr, int x, int y, int n) {
    Impl& d = *impl_;
    if (n < 1 || !d.in_range(x, y, 1)) return;
    std::size_t start = static_cast<std::size_t>(y) * static_cast<std::size_t>(d.columns) + static_cast<std::size_t>(x);
    std::size_t count = std::min(static_cast<std::size_t>(n), d.cells.size() - start);
    std::fill_n(d.cells.begin() + static_cast<std::ptrdiff_t>(start), count, Cell{ch, attr});
    std::fill_n(d.kinds.begin() + static_cast<std::ptrdiff_t>(start), count,
                util::is_lead_byte(ch) ? CellKind::Lone : CellKind::Single);
    std::size_t end = start + count;
    auto columns = static_cast<std::size_t>(d.columns);
    for (std::size_t row_start = start - start % columns; row_start < end; row_start += columns) {
        auto from = static_cast<int>(std::max(start, row_start) - row_start);
        auto to = static_cast<int>(std::min(end, row_start + columns) - row_start);
        d.mark_changed(static_cast<int>(row_start / columns), from, to);
    }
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
    d.leave();
    d.suspended = true;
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

int CursesBackend::next_key_within(int milliseconds) {
    return impl_->next_key_within(std::max(milliseconds, 1), kTimedOut);
}

}  // namespace screen
