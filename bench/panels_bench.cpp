// File panels: reading directories of 1,000, 10,000 and 100,000 files (with
// no interpreter, the first time and again with what the first reading
// remembered, and with the usual hooks defined), the five sorts of
// 100,000 entries, and one cursor move in panels of 10 and 100,000 entries
// on the in-memory screen (a move repaints two rows, whatever the size).
//
// The trees are made once under $WEX_BENCH_DIRS (default /tmp/wex-panels-bench):
// dN holds N empty files f000001.txt ... and four directories.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/app_state.h"
#include "app/lisp_panel_hooks.h"
#include "app/status_line.h"
#include "bench/bench_tree.h"
#include "lisp/collector.h"
#include "lisp/evaluator.h"
#include "lisp/interpreter.h"
#include "lisp/message.h"
#include "lisp/reader.h"
#include "panels/directory.h"
#include "panels/directory_reader.h"
#include "program/builtin_registry.h"
#include "screen/memory_backend.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "screen/window_handle.h"
#include "util/dbcs.h"
#include "util/tree_removal.h"

namespace {

using benchtree::bench_root;
using benchtree::tree;

class Silent : public lisp::MessageTarget {
public:
    bool write_message_window(const char*) override { return true; }
    bool write_background_last_row(const char*) override { return true; }
};

// An interpreter with hooks like the default configuration's: dot-files
// hidden, colours by kind of entry.
struct Hooks {
    Hooks() : interpreter(12000, program::builtin_registry()) {
        interpreter.host = &program;
        lisp::set_message_target(&silent);
        run("(defun hidden-file-p (name attr) (not (zerop (logand attr A_HIDDEN))))");
        run("(defun decide-file-color (name attr)"
            "  (cond ((not (zerop (logand attr A_DIR))) (cons C_LCYAN C_BLUE))"
            "        ((not (zerop (logand attr A_SYSTEM))) (cons C_LMAGENTA C_BLUE))"
            "        (t (cons C_WHITE C_BLUE))))");
    }
    ~Hooks() { lisp::set_message_target(nullptr); }
    void run(const char* text) { lisp::eval(interpreter, lisp::read_from_string(interpreter, text)); }

    Silent silent;
    app::AppState program;
    lisp::LispInterpreter interpreter;
    app::LispPanelHooks hooks{interpreter};
};

// The panels' memory of large directories goes to a cache folder of the
// benchmark's own, emptied whenever a reading must be a first one.
class CacheFolder {
public:
    CacheFolder() : path_(bench_root() + "/cache") { setenv("XDG_CACHE_HOME", path_.c_str(), 1); }
    void forget() const {
        util::remove_tree(path_, [](const std::string& path, int) { std::fprintf(stderr, "cannot remove %s\n", path.c_str()); });
    }

private:
    std::string path_;
};

// Every reading the first of its directory: both system calls per record,
// and the memory written at the end.
void BM_ReadNoHooks(benchmark::State& state) {
    std::string dir = tree(static_cast<int>(state.range(0)));
    CacheFolder cache;
    for (auto _ : state) {
        state.PauseTiming();
        cache.forget();
        state.ResumeTiming();
        panels::Directory panel(dir);
        benchmark::DoNotOptimize(panel.getNumberOfFiles());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadNoHooks)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Reading again a directory whose files were made more than two seconds
// before (the trees are made once): no stored-attribute reads.
void BM_ReadNoHooksRemembered(benchmark::State& state) {
    std::string dir = tree(static_cast<int>(state.range(0)));
    CacheFolder cache;
    { panels::Directory first(dir); }
    for (auto _ : state) {
        panels::Directory panel(dir);
        benchmark::DoNotOptimize(panel.getNumberOfFiles());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadNoHooksRemembered)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Reading with both hooks: each entry is asked about once for hiding and
// twice for its colour (when read and when sorted).
void BM_ReadWithHooks(benchmark::State& state) {
    std::string dir = tree(static_cast<int>(state.range(0)));
    Hooks hooks;
    for (auto _ : state) {
        panels::Directory panel(dir, hooks.hooks);
        benchmark::DoNotOptimize(panel.getNumberOfFiles());
        state.PauseTiming();
        lisp::collect_garbage(hooks.interpreter);  // the main loop's collection between commands
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadWithHooks)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Two panels started on one directory with hooks like the default
// wex.ini's (colours made once, so their answers are kept), as the program
// starts: the second argument 0 reads the directory for each panel, 1
// looks at it once and gives both panels the records (the hooks are asked
// for both either way).
void BM_TwoPanelsOnOneDirectory(benchmark::State& state) {
    std::string dir = tree(static_cast<int>(state.range(0)));
    bool shared = state.range(1) != 0;
    CacheFolder cache;
    Hooks hooks;
    hooks.run("(defvar color-directory (cons C_LCYAN C_BLACK))");
    hooks.run("(defvar color-file (cons C_WHITE C_BLACK))");
    hooks.run("(defun decide-file-color (name attr)"
              "  (cond ((string-tail= name \".sh\" \".py\") color-directory)"
              "        ((!= 0 (logand attr A_DIR)) color-directory)"
              "        (t color-file)))");
    { panels::Directory first(dir, hooks.hooks); }  // the attribute memory filled, as after a first visit
    for (auto _ : state) {
        std::vector<panels::DirectoryRecord> records;
        if (shared) panels::list_directory(dir, records);
        auto panel = [&] {
            return shared ? std::make_unique<panels::Directory>(dir, records, hooks.hooks)
                          : std::make_unique<panels::Directory>(dir, hooks.hooks);
        };
        auto left = panel();
        auto right = panel();
        benchmark::DoNotOptimize(right->getNumberOfFiles());
        state.PauseTiming();
        left.reset();
        right.reset();
        lisp::collect_garbage(hooks.interpreter);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TwoPanelsOnOneDirectory)
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

void BM_Sort(benchmark::State& state) {
    panels::Directory panel(tree(100000));
    int type = static_cast<int>(state.range(0));
    for (auto _ : state) {
        panel.sort(type);
        benchmark::DoNotOptimize(panel.getNth(1));
        state.PauseTiming();
        panel.sort(type == panels::ST_NAME ? panels::ST_LENGTH : panels::ST_NAME);  // unsorted again
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Sort)->DenseRange(panels::ST_NAME, panels::ST_LENGTH)->Unit(benchmark::kMillisecond);

// A screen with one panel window; the panel painted and active.
struct ShownPanel {
    explicit ShownPanel(const std::string& dir) : backend(80, 25), panel(dir) {
        util::nls_init();
        screen::scr_open(20, backend);
        window = std::make_unique<screen::Window>(0, 1, 39, 20, 0x1F);
        window->show();
        panel.setWindow(window.get());
        panel.redraw();
        panel.setActive(1);
    }
    ~ShownPanel() {
        window->hide();
        window.reset();
        screen::scr_close();
    }
    screen::MemoryBackend backend;
    panels::Directory panel;
    std::unique_ptr<screen::Window> window;
};

std::string ten_entries() {
    std::string dir = bench_root() + "/ten";
    mkdir(bench_root().c_str(), 0755);
    mkdir(dir.c_str(), 0755);
    for (int i = 1; i <= 9; ++i) {
        int fd = open((dir + "/f" + std::to_string(i)).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) close(fd);
    }
    return dir;  // with "..", ten entries
}

// Down and up again inside the view: two cursor moves per iteration.
void BM_CursorMove(benchmark::State& state) {
    ShownPanel shown(state.range(0) == 10 ? ten_entries() : tree(100000));
    shown.panel.setCursor(shown.panel.getNumberOfFiles() / 2);
    long cells = shown.backend.cells_written();
    for (auto _ : state) {
        shown.panel.nextLine();
        shown.panel.previousLine();
    }
    state.counters["cells_per_move"] =
        static_cast<double>(shown.backend.cells_written() - cells) / static_cast<double>(2 * state.iterations());
}
BENCHMARK(BM_CursorMove)->Arg(10)->Arg(100000);

// The same moves with a status line under the panel, brought up to date
// after each move as the picture of each key would be: what the status
// line adds to a cursor move. Arg 0: no status line (the same loop).
void BM_CursorMoveWithStatusLine(benchmark::State& state) {
    ShownPanel shown(tree(100000));
    screen::Window status(0, 22, 79, 23, 0x30);
    status.show();
    app::StatusLine line;
    shown.panel.setCursor(shown.panel.getNumberOfFiles() / 2);
    screen::Window* shown_status = state.range(0) ? &status : nullptr;
    line.refresh(&shown.panel, shown_status);  // as it was when the panel was shown
    for (auto _ : state) {
        shown.panel.nextLine();
        line.refresh(&shown.panel, shown_status);
        shown.panel.previousLine();
        line.refresh(&shown.panel, shown_status);
    }
    status.hide();
}
BENCHMARK(BM_CursorMoveWithStatusLine)->Arg(0)->Arg(1);

void BM_EndOfBufferAndBack(benchmark::State& state) {
    ShownPanel shown(tree(100000));
    for (auto _ : state) {
        shown.panel.endOfBuffer();
        shown.panel.beginningOfBuffer();
    }
}
BENCHMARK(BM_EndOfBufferAndBack);

}  // namespace

BENCHMARK_MAIN();
