// Screen speed: repainting a screen of windows and moving a panel's cursor
// row on the in-memory back end (time), and the bytes the terminal back end
// sends for one cursor move (only the changed rows may go out).
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/terminal_file.h"
#include "screen/memory_backend.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "screen/window_handle.h"
#include "util/dbcs.h"

namespace {

using screen::Window;

// The application's layout: background, two panels, the message area.
struct Layout {
    explicit Layout(int columns, int rows) {
        int half = columns / 2;
        windows.push_back(std::make_unique<Window>(0, 0, columns - 1, rows - 1, 0x07));
        windows.push_back(std::make_unique<Window>(0, 1, half - 1, rows - 5, 0x1F));
        windows.push_back(std::make_unique<Window>(half, 1, columns - 1, rows - 5, 0x1F));
        windows.push_back(std::make_unique<Window>(0, rows - 3, columns - 1, rows - 1, 0x07));
        for (auto& w : windows) {
            w->show();
            for (int y = 0; y < w->height(); ++y) {
                std::string row = "file-" + std::to_string(y) + ".txt  \x93\xfa\x96\x7b  12345  96-03-05 16:55 ";
                row.resize(static_cast<std::size_t>(w->width()), ' ');
                win_move(w->text(), 0, y);
                screen::win_write_span(w->text(), row.data(), static_cast<int>(row.size()));
            }
        }
    }
    ~Layout() {
        for (auto it = windows.rbegin(); it != windows.rend(); ++it) (*it)->hide();
    }
    std::vector<std::unique_ptr<Window>> windows;
};

// A panel whose cursor row is drawn reversed.
class Panel {
public:
    explicit Panel(Window& window) : window_(window) {
        for (int y = 0; y < window.height(); ++y) draw_row(y, false);
    }
    // The cursor moves one row down (wrapping at the bottom): two rows repaint.
    void move_cursor() {
        draw_row(cursor_, false);
        cursor_ = (cursor_ + 1) % window_.height();
        draw_row(cursor_, true);
    }

private:
    void draw_row(int y, bool cursor) {
        int attribute = cursor ? screen::reverse_attribute(0x1F) : 0x1F;
        std::string row = "  entry-" + std::to_string(y) + ".dat     4096  96-03-05 16:55  \x8c\xea";
        row.resize(static_cast<std::size_t>(window_.width()), ' ');
        screen::ScreenUpdate update;
        window_.set_attribute(attribute);
        win_move(window_.text(), 0, y);
        screen::win_write_span(window_.text(), row.data(), static_cast<int>(row.size()));
    }

    Window& window_;
    int cursor_ = 0;
};

void BM_RepaintScreenOfWindows(benchmark::State& state) {
    util::nls_init();
    screen::MemoryBackend backend(80, 25);
    screen::scr_open(20, backend);
    {
        Layout layout(80, 25);
        for (auto _ : state)
            for (auto& w : layout.windows) win_refresh(w->text());
        state.counters["cells_per_repaint"] =
            benchmark::Counter(static_cast<double>(backend.cells_written()), benchmark::Counter::kAvgIterations);
    }
    screen::scr_close();
}
BENCHMARK(BM_RepaintScreenOfWindows);

void BM_HideAndShowScreenOfWindows(benchmark::State& state) {
    util::nls_init();
    screen::MemoryBackend backend(80, 25);
    screen::scr_open(20, backend);
    {
        Layout layout(80, 25);
        for (auto _ : state) {
            for (auto it = layout.windows.rbegin(); it != layout.windows.rend(); ++it) (*it)->hide();
            for (auto& w : layout.windows) w->show();
        }
    }
    screen::scr_close();
}
BENCHMARK(BM_HideAndShowScreenOfWindows);

void BM_CursorMoveInPanel200x60(benchmark::State& state) {
    util::nls_init();
    screen::MemoryBackend backend(200, 60);
    screen::scr_open(20, backend);
    {
        Window window(0, 0, 199, 59, 0x1F);
        window.show();
        Panel panel(window);
        for (auto _ : state) panel.move_cursor();
        window.hide();
    }
    screen::scr_close();
}
BENCHMARK(BM_CursorMoveInPanel200x60);

// The terminal back end writing to a file as a 200 x 60 xterm: what one
// cursor move costs on the wire, against a full repaint.
void BM_TerminalBytesPerCursorMove(benchmark::State& state) {
    util::nls_init();
    benchsupport::TerminalToFile terminal(200, 60);
    if (!terminal.open()) {
        state.SkipWithError("the terminal back end cannot open");
        return;
    }
    screen::scr_open(20, terminal.backend());
    long full = 0, moves_bytes = 0;
    {
        Window window(0, 0, 199, 59, 0x1F);
        long before = terminal.bytes_written();
        window.show();
        Panel panel(window);
        full = terminal.bytes_written() - before;
        before = terminal.bytes_written();
        for (auto _ : state) panel.move_cursor();
        moves_bytes = terminal.bytes_written() - before;
        window.hide();
    }
    screen::scr_close();
    state.counters["bytes_per_move"] =
        benchmark::Counter(static_cast<double>(moves_bytes), benchmark::Counter::kAvgIterations);
    state.counters["full_screen_bytes"] = static_cast<double>(full);
}
BENCHMARK(BM_TerminalBytesPerCursorMove);

}  // namespace

BENCHMARK_MAIN();
