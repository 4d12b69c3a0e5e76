// Draws a known picture with the terminal back end, for tmux_e2e.sh: text in
// known columns, then a loop that shows the key codes it reads.
//   row 0  "READY <process id>" once everything is drawn
//   row 1  A 日本語 B                    double-byte pairs over two columns
//   row 2  x <escape of 0xFE> y          escaped byte as hex in reverse video
//   row 3  c <0x01> d <0x7F> e           control bytes as substitutes
//   row 4  a window in light yellow on blue at column 10: "COLOR"
//   row 5  漢字 half covered by a window "##" at columns 1..2: lone halves
//   row 6  a lone lead byte in the last column
//   rows 8-9  "KEYS:" and the codes read so far (a window with wrap)
// Keys: 'e' runs a line editor on row 10 (its result goes to row 11),
// 's' runs a shell command through the terminal hand-off, 'q' ends.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "screen/curses_backend.h"
#include "screen/keyboard.h"
#include "screen/line_editor.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "screen/window_handle.h"
#include "util/encoding.h"
#include "util/terminal_handoff.h"

namespace {

using screen::Window;

void put_at(Window& w, int x, int y, const std::string& bytes) {
    win_move(w.text(), x, y);
    screen::win_write_span(w.text(), bytes.data(), static_cast<int>(bytes.size()));
}

void draw_picture(Window& background, int columns) {
    put_at(background, 0, 1, "A\x93\xfa\x96\x7b\x8c\xea" "B");
    put_at(background, 0, 2, "x\xf0\x41y");
    put_at(background, 0, 3, "c\x01" "d\x7f" "e");
    put_at(background, 0, 5, "\x8a\xbf\x8e\x9a k");
    put_at(background, columns - 3, 6, "ab\x93");
}

void run_editor(Window& background) {
    screen::LineEditor editor(background, 0, 10, 12, "ab", 2, screen::kReadLineAttribute, 64);
    int result = editor.run();
    std::string line = result == 0 ? std::string("RESULT:") + editor.text() : std::string("CANCELLED");
    background.clear_eol(0, 11);
    put_at(background, 0, 11, line);
}

void run_child(screen::CursesBackend& terminal) {
    util::ScopedTerminalHandoff handoff(&terminal.handoff());
    int status = std::system("printf 'CHILD-RAN\\n'; sleep 1");
    (void)status;
}

}  // namespace

int main() {
    std::setlocale(LC_ALL, "");
    util::encoding_init();
    screen::CursesBackend terminal;
    if (!terminal.open()) {
        std::fprintf(stderr, "cannot open the terminal\n");
        return 1;
    }
    screen::scr_open(20, terminal);
    screen::set_key_source(&terminal);
    int columns = screen::scr_columns(), rows = screen::scr_rows();
    {
        Window background(0, 0, columns - 1, rows - 1, 0x07);
        background.show();
        Window colour(10, 4, 14, 4, 0x1E);
        Window cover(1, 5, 2, 5, 0x07);
        Window keys(0, 8, columns - 1, 9, 0x07);
        win_set_wrap(keys.text(), true);
        draw_picture(background, columns);
        colour.show();
        put_at(colour, 0, 0, "COLOR");
        cover.show();
        put_at(cover, 0, 0, "##");
        keys.show();
        win_puts(keys.text(), "KEYS:");
        put_at(background, 0, 0, "READY " + std::to_string(getpid()));
        for (;;) {
            int key = screen::read_key();
            if (key == 'q' || key == screen::kNoKey) break;
            if (key == 'e') run_editor(background);
            else if (key == 's') run_child(terminal);
            else win_puts(keys.text(), (" " + std::to_string(key)).c_str());
        }
        keys.hide();
        cover.hide();
        colour.hide();
        background.hide();
    }
    screen::scr_close();
    terminal.close();
    std::printf("DEMO-ENDED\n");
    return 0;
}
