// Interpreter core: a native hook call, reading a 1 MB Lisp file, making and
// collecting a million cells. Each also runs with 10,000 globals defined,
// which must not change its figure by more than two times.
#include <benchmark/benchmark.h>

#include <string>

#include "app/app_state.h"
#include "lisp/collector.h"
#include "lisp/evaluator.h"
#include "lisp/interpreter.h"
#include "lisp/message.h"
#include "lisp/reader.h"
#include "lisp/tokenizer.h"
#include "program/builtin_registry.h"

namespace {

// Both writes drop the text and report success, so messages from the interpreter need no screen.
class Silent : public lisp::MessageTarget {
public:
    bool write_message_window(const char*) override { return true; }
    bool write_background_last_row(const char*) override { return true; }
};

// An interpreter with `globals` global variables and the hook under test.
struct Setup {
    // The count comes from the benchmark's Arg: 10000 defines global-0 to global-9999, each
    // holding its own index, and 0 defines none. Setups are built before the timing loops, so this
    // work isn't measured.
    explicit Setup(int globals) : interpreter(12000, program::builtin_registry()) {
        interpreter.host = &program;
        lisp::set_message_target(&silent);
        for (int i = 0; i < globals; ++i)
            interpreter.variables().add("global-" + std::to_string(i), 0)->value = lisp::make_integer(interpreter, i);
        run("(defun decide-file-color (name attr) (cons attr 0))");
    }
    // The message target is a pointer to a member of this struct, so it is detached before that
    // member is destroyed.
    ~Setup() { lisp::set_message_target(nullptr); }
    void run(const std::string& text) { lisp::eval(interpreter, lisp::read_from_string(interpreter, text.c_str())); }

    // Members are destroyed in reverse order: the interpreter goes first, while the program its
    // host points to still exists.
    Silent silent;
    app::AppState program;
    lisp::LispInterpreter interpreter;
};

void BM_HookCall(benchmark::State& state) {
    Setup setup(static_cast<int>(state.range(0)));
    // Masked with 63, the attribute passed to the hook cycles through 0 to 63.
    std::int32_t attribute = 0;
    for (auto _ : state) {
        lisp::Cell* answer =
            lisp::call_with_string_and_integer(setup.interpreter, "decide-file-color", "main.cpp", attribute++ & 63);
        benchmark::DoNotOptimize(answer);
        // The hook conses a fresh answer on every call, so garbage is checked after each 4096th
        // call, inside the timing.
        if ((attribute & 0xFFF) == 0) lisp::check_garbage(setup.interpreter);
    }
}
BENCHMARK(BM_HookCall)->Arg(0)->Arg(10000);

// About 1 MB of typical init-file text.
std::string one_megabyte_program() {
    std::string text;
    int i = 0;
    // The size is tested only between whole definitions, so the text ends slightly past 1,000,000
    // bytes and never in mid-form.
    while (text.size() < 1000000) {
        text += "(defun handler-" + std::to_string(i) +
                " (name attr) ; choose a colour\n  (if (string-tail= name \".c\" \".h\") (cons C_LGREEN 0) "
                "(list \"text with \\\"escapes\\\"\" 'sym -123 #x7f)))\n";
        ++i;
    }
    return text;
}

void BM_Read1MB(benchmark::State& state) {
    Setup setup(static_cast<int>(state.range(0)));
    std::string text = one_megabyte_program();
    for (auto _ : state) {
        lisp::Tokenizer tokens(text.c_str());
        setup.interpreter.current_tokenizer = &tokens;
        int forms = 0;
        // Forms are read but not evaluated, so no handler is defined and the set of globals stays
        // the same between iterations.
        while (!tokens.at_end()) {
            benchmark::DoNotOptimize(lisp::read_expression(setup.interpreter));
            ++forms;
        }
        // The tokenizer is local to this iteration; the interpreter must not keep a pointer to it.
        setup.interpreter.current_tokenizer = nullptr;
        state.PauseTiming();
        lisp::collect_garbage(setup.interpreter);
        state.ResumeTiming();
        benchmark::DoNotOptimize(forms);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Read1MB)->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_MakeAndCollectMillionCells(benchmark::State& state) {
    Setup setup(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        lisp::Cell* list = nullptr;
        for (int i = 0; i < 1000000; ++i)
            list = lisp::make_cons(setup.interpreter, lisp::make_integer(setup.interpreter, i), list);
        benchmark::DoNotOptimize(list);
        // Unlike in BM_Read1MB, the collection is part of the measured time. The list is not used
        // afterwards.
        lisp::collect_garbage(setup.interpreter);
    }
}
BENCHMARK(BM_MakeAndCollectMillionCells)->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
