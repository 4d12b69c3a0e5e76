// Loads Lisp files with the interpreter and exits: a batch run for timing
// whole programs (bench/fib_compare.sh), without the screen.
#include <cstdio>

#include "app/app_state.h"
#include "lisp/interpreter.h"
#include "lisp/message.h"
#include "program/builtin_registry.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: wex_lisp_batch file.lisp...\n");
        return 2;
    }
    app::AppState program;
    lisp::LispInterpreter interpreter(12000, program::builtin_registry());
    if (!interpreter.ready()) return 1;
    interpreter.host = &program;
    lisp::set_message_interpreter(&interpreter);
    for (int i = 1; i < argc; ++i)
        if (lisp::load_file(interpreter, argv[i]) != 0) return 1;
    return 0;
}
