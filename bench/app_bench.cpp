// The running program: one key through the main loop (look-up, evaluation
// of the binding, the panel's move and repaint, the collector check, one
// display update) in panels of 10 and of 100,000 entries on the in-memory
// screen. A move costs the same whatever the panel's size. End and Home
// repaint one window of rows: the same for 1,000 entries as for 100,000.
// And the default wex.ini: loaded by a new interpreter, as at every start,
// and its hooks, alone and as reading and sorting a directory call them.
//
// The trees are made once under $WEX_BENCH_DIRS (default /tmp/wex-panels-bench):
// dN holds N empty files f000001.txt ... and four directories.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>

#include "app/app_state.h"
#include "app/key_map.h"
#include "app/main_loop.h"
#include "app/screen_session.h"
#include "bench/bench_tree.h"
#include "bench/terminal_file.h"
#include "bench/terminal_pty.h"
#include "lisp/collector.h"
#include "lisp/evaluator.h"
#include "lisp/interpreter.h"
#include "lisp/message.h"
#include "panels/directory.h"
#include "program/builtin_registry.h"
#include "screen/curses_backend.h"
#include "screen/keyboard.h"
#include "screen/keys.h"
#include "screen/memory_backend.h"
#include "screen/screen.h"
#include "util/dbcs.h"

namespace {

using benchtree::tree;

void evaluate(lisp::LispInterpreter& interpreter, const char* text) { lisp::eval_text(interpreter, text); }

// The program as wex runs it, on a 120 x 40 in-memory screen, with the
// hooks and key bindings of a usual init file.
class Program {
public:
    explicit Program(const std::string& directory, const char* layout = "") : backend_(120, 40) {
        util::nls_init();
        interpreter_ = std::make_unique<lisp::LispInterpreter>(12000, program::builtin_registry());
        interpreter_->host = &state_;
        keys_ = std::make_unique<app::KeyMap>(*interpreter_);
        state_.key_map = keys_.get();
        evaluate(*interpreter_,
                 "(defun redraw-all () (redraw 0) (redraw 1))"
                 "(defun hidden-file-p (name attribute) (!= 0 (logand attribute A_HIDDEN)))"
                 "(defvar color-file (cons C_WHITE C_BLACK))"
                 "(defvar color-directory (cons C_LCYAN C_BLACK))"
                 "(defun decide-file-color (name attribute)"
                 "  (if (= 0 (logand attribute A_DIR)) color-file color-directory))"
                 "(global-set-key nil K_DOWN '(next-line))"
                 "(global-set-key nil K_UP '(previous-line))"
                 "(global-set-key nil K_END '(end-of-buffer))"
                 "(global-set-key nil K_HOME '(beginning-of-buffer))");
        evaluate(*interpreter_, layout);
        screen::set_key_source(&backend_);
        session_ = std::make_unique<app::ScreenSession>(*interpreter_, state_, *keys_);
        session_->start(backend_, directory, directory);
    }
    ~Program() {
        session_->finish();
        session_.reset();
        screen::set_key_source(nullptr);
        state_.key_map = nullptr;
        keys_.reset();
        interpreter_.reset();
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    void key(int code) { app::run_key(*interpreter_, state_, *keys_, code); }
    void run(const char* text) { evaluate(*interpreter_, text); }

private:
    screen::MemoryBackend backend_;
    app::AppState state_;
    std::unique_ptr<lisp::LispInterpreter> interpreter_;
    std::unique_ptr<app::KeyMap> keys_;
    std::unique_ptr<app::ScreenSession> session_;
};

void BM_CursorKey(benchmark::State& state) {
    Program wex(tree(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        wex.key(screen::K_DOWN);
        wex.key(screen::K_UP);
    }
    state.SetItemsProcessed(state.iterations() * 2);
    state.SetLabel("per key: Down, Up");
}
BENCHMARK(BM_CursorKey)->Arg(10)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The same keys with the status line of the default layout under the
// panels (Arg 1) or without one (Arg 0): what it adds to a key, drawn
// once per picture.
void BM_CursorKeyStatusLine(benchmark::State& state) {
    Program wex(tree(10000), state.range(0) ? "(setq status-line-height 2)" : "");
    for (auto _ : state) {
        wex.key(screen::K_DOWN);
        wex.key(screen::K_UP);
    }
    state.SetItemsProcessed(state.iterations() * 2);
    state.SetLabel("per key: Down, Up");
}
BENCHMARK(BM_CursorKeyStatusLine)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_EndHomeKey(benchmark::State& state) {
    Program wex(tree(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        wex.key(screen::K_END);
        wex.key(screen::K_HOME);
    }
    state.SetItemsProcessed(state.iterations() * 2);
    state.SetLabel("per key: End, Home");
}
BENCHMARK(BM_EndHomeKey)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The lists of marked names and of all names: linear in the panel's size.
void BM_NameLists(benchmark::State& state) {
    Program wex(tree(static_cast<int>(state.range(0))));
    wex.run("(setq i 0) (while (< i (get-number-of-files)) (select i) (setq i (+ i 1)))");
    for (auto _ : state) {
        wex.run("(get-selected-list) (get-all-file-list)");
        state.PauseTiming();
        wex.run("(gc)");
        wex.key(0);  // the collector runs after a key
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * (state.range(0) + 5));
}
BENCHMARK(BM_NameLists)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The program with the default wex.ini (its layout hook, status line and
// key bar) on a back end, both panels on one directory.
class DefaultProgram {
public:
    // settings: Lisp evaluated after the init file, before the screen opens.
    DefaultProgram(const std::string& directory, screen::VideoBackend& backend, const char* settings = "") {
        util::nls_init();
        interpreter_ = std::make_unique<lisp::LispInterpreter>(12000, program::builtin_registry());
        interpreter_->host = &state_;
        keys_ = std::make_unique<app::KeyMap>(*interpreter_);
        state_.key_map = keys_.get();
        loaded_ = lisp::load_file(*interpreter_, WEX_DEFAULT_INIT) == 0;
        evaluate(*interpreter_, settings);
        lisp::set_message_target(&quiet_);
        session_ = std::make_unique<app::ScreenSession>(*interpreter_, state_, *keys_);
        started_ = loaded_ && session_->start(backend, directory, directory);
    }
    ~DefaultProgram() {
        session_->finish();
        session_.reset();
        lisp::set_message_target(nullptr);
        state_.key_map = nullptr;
        keys_.reset();
        interpreter_.reset();
    }
    DefaultProgram(const DefaultProgram&) = delete;
    DefaultProgram& operator=(const DefaultProgram&) = delete;

    bool ready() const { return started_; }
    app::ScreenSession& session() { return *session_; }
    void key(int code) { app::run_key(*interpreter_, state_, *keys_, code); }

private:
    struct Quiet : lisp::MessageTarget {
        bool write_message_window(const char*) override { return true; }
        bool write_background_last_row(const char*) override { return true; }
    } quiet_;
    app::AppState state_;
    std::unique_ptr<lisp::LispInterpreter> interpreter_;
    std::unique_ptr<app::KeyMap> keys_;
    std::unique_ptr<app::ScreenSession> session_;
    bool loaded_ = false;
    bool started_ = false;
};

// A resize of a 200 x 60 screen of two 10,000-entry panels with the default
// wex.ini, as the terminal reports it: the screen takes the new size, the
// layout hook runs, the windows move, redraw-all paints both panels and
// every window is drawn again. The size goes from 200 x 60 to 199 x 60 and
// back, each a resize.
void BM_ResizeRelayout(benchmark::State& state) {
    screen::MemoryBackend backend(200, 60);
    DefaultProgram wex(tree(10000), backend);
    if (!wex.ready()) {
        state.SkipWithError("the default wex.ini did not start");
        return;
    }
    screen::set_key_source(&backend);
    bool wide = true;
    int resized = backend.full_redraws();
    for (auto _ : state) {
        wide = !wide;
        backend.set_display_size(screen::ScreenSize{wide ? 200 : 199, 60}, true);
        screen::poll_key();  // the resize is handled here
    }
    screen::set_key_source(nullptr);
    // Every iteration must have resized the screen, or it measured nothing.
    state.counters["resizes_per_iteration"] =
        benchmark::Counter(static_cast<double>(backend.full_redraws() - resized), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ResizeRelayout)->Unit(benchmark::kMillisecond);

// The same laid out again on the terminal back end, writing the whole
// 200 x 60 picture as an xterm would get it (to a file): what Ctrl-L, or a
// resize, costs with the bytes for the terminal.
void BM_RelayoutOnTerminal(benchmark::State& state) {
    benchsupport::TerminalToFile terminal(200, 60);
    if (!terminal.open()) {
        state.SkipWithError("the terminal back end cannot open");
        return;
    }
    DefaultProgram wex(tree(10000), terminal.backend());
    if (!wex.ready()) {
        state.SkipWithError("the default wex.ini did not start");
        return;
    }
    for (auto _ : state) {
        wex.session().lay_out_again(true);
        screen::scr_flush();
    }
}
BENCHMARK(BM_RelayoutOnTerminal)->Unit(benchmark::kMillisecond);

// The default wex.ini in a 10,000-entry directory on a terminal back end,
// with its status line (Arg 1) or laid out without it (Arg 0); nothing,
// and the benchmark skipped, when it cannot start.
template <class Terminal>
std::unique_ptr<DefaultProgram> default_program_on(Terminal& terminal, benchmark::State& state) {
    if (!terminal.open()) {
        state.SkipWithError("the terminal back end cannot open");
        return nullptr;
    }
    const char* no_status = "(defun layout-screen () (calc-screen-size) (setq status-line-height 0)) (layout-screen)";
    auto wex = std::make_unique<DefaultProgram>(tree(10000), terminal.backend(), state.range(0) ? "" : no_status);
    if (!wex->ready()) {
        state.SkipWithError("the default wex.ini did not start");
        return nullptr;
    }
    return wex;
}

// A cursor key with the default wex.ini on the terminal back end, 80 x 24,
// the bytes for an xterm written to a file: with its status line (Arg 1) or
// with the status line laid out away (Arg 0). What the status line adds to
// a cursor move as the terminal gets it.
void BM_CursorKeyOnTerminal(benchmark::State& state) {
    benchsupport::TerminalToFile terminal(80, 24);
    std::unique_ptr<DefaultProgram> program = default_program_on(terminal, state);
    if (!program) return;
    DefaultProgram& wex = *program;
    long bytes_before = terminal.bytes_written();
    for (auto _ : state) {
        wex.key(screen::K_DOWN);
        wex.key(screen::K_UP);
    }
    state.counters["bytes_per_key"] = benchmark::Counter(
        static_cast<double>(terminal.bytes_written() - bytes_before) / static_cast<double>(2 * state.iterations()));
    state.SetItemsProcessed(state.iterations() * 2);
    state.SetLabel("per key: Down, Up");
}
BENCHMARK(BM_CursorKeyOnTerminal)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The same keys as a user types them: read from a pseudo-terminal, the
// picture written back to it, where another process waits for each
// picture before it types the next key. The time is this process's own
// (the CPU column). What the status line adds to a cursor move in use.
void BM_CursorKeyThroughTerminal(benchmark::State& state) {
    benchsupport::TerminalOnPty terminal(80, 24);
    std::unique_ptr<DefaultProgram> program = default_program_on(terminal, state);
    if (!program) return;
    DefaultProgram& wex = *program;
    screen::set_key_source(&terminal.backend());
    int moves = 0;
    for (auto _ : state) {
        int key = screen::read_key();
        if (key != screen::K_DOWN && key != screen::K_UP) {
            state.SkipWithError("the keys typed did not arrive as cursor keys");
            break;
        }
        wex.key(key);
        ++moves;
    }
    screen::set_key_source(nullptr);
    state.SetItemsProcessed(moves);
    state.SetLabel("per key: Down or Up");
}
BENCHMARK(BM_CursorKeyThroughTerminal)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// An interpreter that has loaded the default wex.ini.
class DefaultInit {
public:
    DefaultInit() : interpreter_(12000, program::builtin_registry()), keys_(interpreter_) {
        util::nls_init();
        interpreter_.host = &state_;
        state_.key_map = &keys_;
        loaded_ = lisp::load_file(interpreter_, WEX_DEFAULT_INIT) == 0;
    }
    ~DefaultInit() { state_.key_map = nullptr; }
    DefaultInit(const DefaultInit&) = delete;
    DefaultInit& operator=(const DefaultInit&) = delete;

    bool loaded() const { return loaded_; }
    lisp::LispInterpreter& interpreter() { return interpreter_; }
    app::LispPanelHooks& hooks() { return hooks_; }

private:
    app::AppState state_;
    lisp::LispInterpreter interpreter_;
    app::KeyMap keys_;
    app::LispPanelHooks hooks_{interpreter_};
    bool loaded_ = false;
};

// What every start does before its first picture: an interpreter made and
// the default wex.ini read and evaluated.
void BM_StartInterpreterWithDefaultInit(benchmark::State& state) {
    for (auto _ : state) {
        auto init = std::make_unique<DefaultInit>();
        if (!init->loaded()) {
            state.SkipWithError("the default wex.ini did not load");
            return;
        }
        benchmark::DoNotOptimize(&init->interpreter());
        state.PauseTiming();  // the program's end is not its start
        init.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartInterpreterWithDefaultInit)->Unit(benchmark::kMicrosecond);

// What a read asks the default wex.ini about each entry: once whether it is
// hidden, twice for its colour (when read and when sorted). The names mix
// plain files, executables, archives and directories.
void BM_DefaultInitHooks(benchmark::State& state) {
    DefaultInit init;
    if (!init.loaded()) {
        state.SkipWithError("the default wex.ini did not load");
        return;
    }
    lisp::LispInterpreter& interpreter = init.interpreter();
    struct Entry {
        const char* name;
        std::int32_t attribute;
    };
    const Entry entries[] = {{"f000123.txt", 0x20}, {"notes.md", 0x20}, {"build.sh", 0x20}, {"photos.zip", 0x20},
                             {"src", 0x10},         {".cache", 0x12},   {"main.cpp", 0x20}, {"README", 0x21}};
    std::size_t i = 0;
    for (auto _ : state) {
        const Entry& entry = entries[i++ % std::size(entries)];
        benchmark::DoNotOptimize(lisp::call_with_string_and_integer(interpreter, "hidden-file-p", entry.name, entry.attribute));
        benchmark::DoNotOptimize(lisp::call_with_string_and_integer(interpreter, "decide-file-color", entry.name, entry.attribute));
        benchmark::DoNotOptimize(lisp::call_with_string_and_integer(interpreter, "decide-file-color", entry.name, entry.attribute));
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("per entry: hidden-file-p, decide-file-color twice");
}
BENCHMARK(BM_DefaultInitHooks);

// Reading a directory and sorting its panel by name with the default
// wex.ini: the sort asks the colour hook again about every entry, in the
// sorted order.
void BM_DefaultInitReadAndSort(benchmark::State& state) {
    DefaultInit init;
    if (!init.loaded()) {
        state.SkipWithError("the default wex.ini did not load");
        return;
    }
    std::string dir = tree(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        panels::Directory panel(dir, init.hooks());
        benchmark::DoNotOptimize(panel.getNumberOfFiles());
        state.PauseTiming();
        lisp::collect_garbage(init.interpreter());
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DefaultInitReadAndSort)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_DefaultInitSort(benchmark::State& state) {
    DefaultInit init;
    if (!init.loaded()) {
        state.SkipWithError("the default wex.ini did not load");
        return;
    }
    panels::Directory panel(tree(100000), init.hooks());
    for (auto _ : state) {
        panel.sort(panels::ST_NAME);
        state.PauseTiming();
        panel.sort(panels::ST_LENGTH);  // unsorted again
        lisp::collect_garbage(init.interpreter());
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_DefaultInitSort)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
