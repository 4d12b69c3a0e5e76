// The terminal back end, on ncursesw.
//
// It runs the terminal in its alternate screen with raw, unechoed keys and
// keeps its own copy of the cells, so reading back answers exactly what was
// written (the copy starts blank). Curses reads the keys and keeps the
// terminal's modes; the picture is sent by terminal_output.h, which sends
// only what differs from the display, for the rows whose cells changed
// since the last flush. How cells look is in glyph_row.h; how keys are
// read, in terminal_keys.h.
//
// While open it is the program's terminal hand-off (util::TerminalHandoff):
// a program run in the terminal gets it in its ordinary mode, and afterwards
// the whole screen is repainted from the copy. The terminal is given back
// at close, at exit and on fatal signals (terminal_guard.h).
#pragma once

#include <cstdio>
#include <memory>

#include "screen/backend.h"
#include "screen/keyboard.h"
#include "util/terminal_handoff.h"

namespace screen {

class CursesBackend : public VideoBackend, public KeySource {
public:
    CursesBackend();
    ~CursesBackend() override;
    CursesBackend(const CursesBackend&) = delete;
    CursesBackend& operator=(const CursesBackend&) = delete;

    // Takes the terminal on out/in; term_type nullptr means $TERM. Needs the
    // locale set (setlocale) so that wide characters reach the terminal.
    // False when curses cannot start on that terminal.
    bool open(std::FILE* out = stdout, std::FILE* in = stdin, const char* term_type = nullptr);
    // Gives the terminal back; the user's screen reappears.
    void close();
    bool is_open() const;
    // How many colours the terminal offers (0 without colour).
    int colours() const;
    // Gives the terminal to a child program and takes it back, while open.
    util::TerminalHandoff& handoff();

    // VideoBackend
    using VideoBackend::write_cells;
    using VideoBackend::write_masked;
    ScreenSize size() const override;
    ScreenSize current_size() override;
    void resize(ScreenSize size) override;
    void redraw_all() override;
    void read_cells(Cell* dest, int x, int y, int n) override;
    void write_cells(const Cell* src, const CellKind* kinds, int x, int y, int n) override;
    void write_masked(const Cell* src, const CellKind* kinds, const unsigned char* mask, int x, int y,
                      int n) override;
    void write_nchar(unsigned char ch, unsigned char attr, int x, int y, int n) override;
    CursorShape cursor_shape() override;
    void set_cursor_shape(CursorShape shape) override;
    void hide_cursor() override;
    CursorPosition cursor_position() override;
    void set_cursor_position(int x, int y) override;
    void flush() override;
    void suspend() override;
    void resume() override;

    // KeySource. A resize of the terminal arrives as kResizeKey.
    int next_key(bool wait) override;
    int next_key_within(int milliseconds) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace screen
