// Speed of the interpreter and the pure built-ins: (fib 25) of the naive
// recursive definition, glob-match of three patterns against 100,000 names,
// and string-split of a 4 KB command line.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "builtins/glob.h"
#include "lisp/builtin.h"
#include "lisp/collector.h"
#include "lisp/evaluator.h"
#include "lisp/interpreter.h"
#include "lisp/message.h"
#include "program/builtin_registry.h"

namespace {

class Quiet : public lisp::MessageTarget {
public:
    bool write_message_window(const char*) override { return true; }
    bool write_background_last_row(const char*) override { return true; }
};

// One interpreter for the whole run, as in the program.
lisp::LispInterpreter& interpreter() {
    static Quiet quiet;
    static app::AppState program;
    static lisp::LispInterpreter* instance = [] {
        lisp::set_message_target(&quiet);
        auto* made = new lisp::LispInterpreter(12000, program::builtin_registry());
        if (!made->ready()) std::abort();
        made->host = &program;
        return made;
    }();
    return *instance;
}

// Reads and evaluates every expression of text; the last value.
lisp::Cell* evaluate(const char* text) { return lisp::eval_text(interpreter(), text); }

// Cells a benchmark keeps across collections.
class KeptCells : public lisp::RootSource {
public:
    KeptCells() { interpreter().add_root_source(this); }
    lisp::Cell* keep(lisp::Cell* cell) {
        cells_.push_back(cell);
        return cell;
    }
    void mark_roots() override {
        for (lisp::Cell* cell : cells_) lisp::mark_tree(cell, 1);
    }

private:
    std::vector<lisp::Cell*> cells_;
};

KeptCells& kept() {
    static KeptCells cells;
    return cells;
}

lisp::Handler builtin(const char* name) {
    for (const lisp::BuiltinEntry& entry : program::builtin_registry())
        if (std::strcmp(entry.name, name) == 0) return entry.handler;
    std::abort();
}

// Cells are reclaimed between commands in the program; here between
// iterations, outside the timing.
void collect_untimed(benchmark::State& state) {
    state.PauseTiming();
    lisp::collect_garbage(interpreter());
    state.ResumeTiming();
}

void BM_Fib25(benchmark::State& state) {
    evaluate("(defun fib (n) (if (< n 2) n (+ (fib (- n 1)) (fib (- n 2)))))");
    for (auto _ : state) {
        lisp::Cell* value = evaluate("(fib 25)");
        if (!lisp::is_integer(value) || value->value != 75025) state.SkipWithError("wrong value");
        collect_untimed(state);
    }
}
BENCHMARK(BM_Fib25)->Unit(benchmark::kMillisecond);

// 100,000 names: C, header, C++ and other files, of varied lengths.
const std::vector<std::string>& names() {
    static const std::vector<std::string> all = [] {
        const char* endings[] = {".c", ".h", ".cpp", ".txt", ".o", ".C", ".hpp", ""};
        std::vector<std::string> out;
        unsigned seed = 12345;
        for (int i = 0; i < 100000; ++i) {
            seed = seed * 1103515245U + 12345U;
            std::string name = (seed >> 30) == 0 ? "." : "";
            for (unsigned n = 3 + (seed >> 16) % 12; n > 0; --n) name += static_cast<char>('a' + (seed >> (n % 16)) % 26);
            name += endings[(seed >> 8) % 8];
            out.push_back(name);
        }
        return out;
    }();
    return all;
}

// The matcher alone: one Glob, 100,000 names.
void BM_GlobMatcher100k(benchmark::State& state) {
    interpreter();
    const builtins::Glob glob("*.c *.h *.cpp");
    for (auto _ : state) {
        int matched = 0;
        for (const std::string& name : names()) matched += glob.match(name);
        benchmark::DoNotOptimize(matched);
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_GlobMatcher100k)->Unit(benchmark::kMillisecond);

// The built-in as a script calls it: the pattern compiled for every name.
void BM_GlobMatchBuiltin100k(benchmark::State& state) {
    lisp::Handler glob_match = builtin("glob-match");
    std::vector<lisp::Cell*> name_cells;
    for (const std::string& name : names()) name_cells.push_back(kept().keep(lisp::make_string(interpreter(), name)));
    lisp::Cell* pattern = kept().keep(lisp::make_string(interpreter(), "*.c *.h *.cpp"));
    lisp::Cell args[2]{};
    args[0].type = args[1].type = lisp::CellType::Cons;
    args[0].car = pattern;
    args[0].cdr = &args[1];
    args[1].cdr = nullptr;
    for (auto _ : state) {
        int matched = 0;
        for (lisp::Cell* name : name_cells) {
            args[1].car = name;
            matched += glob_match(interpreter(), &args[0], 2) != nullptr;
        }
        benchmark::DoNotOptimize(matched);
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_GlobMatchBuiltin100k)->Unit(benchmark::kMillisecond);

// A 4 KB command line of plain and quoted words.
std::string command_line() {
    std::string line = "cp -p";
    for (int i = 0; line.size() < 4096; ++i)
        line += i % 3 == 0 ? " \"dir with spaces/file " + std::to_string(i) + ".txt\"" : "  name" + std::to_string(i) + ".c";
    line.resize(4096);
    return line;
}

void BM_StringSplit4K(benchmark::State& state) {
    lisp::Handler string_split = builtin("string-split");
    lisp::Cell* text = kept().keep(lisp::make_string(interpreter(), command_line()));
    lisp::Cell args{};
    args.type = lisp::CellType::Cons;
    args.car = text;
    for (auto _ : state) {
        benchmark::DoNotOptimize(string_split(interpreter(), &args, 1));
        collect_untimed(state);
    }
    state.SetBytesProcessed(state.iterations() * 4096);
}
BENCHMARK(BM_StringSplit4K)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
