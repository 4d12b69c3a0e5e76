#include "app/shell_builtins.h"

#include "app/app_state.h"
#include "app/application.h"
#include "app/key_map.h"
#include "lisp/message.h"
#include "screen/keyboard.h"

namespace app {

using lisp::Cell;
using lisp::FunctionKind;
using lisp::LispInterpreter;

namespace {

// A string key means its first byte, so "q" binds the key q.
Cell* bi_global_set_key(LispInterpreter& interpreter, Cell* args, int) {
    Cell* prefix = lisp::car(args);
    Cell* key = lisp::car(lisp::cdr(args));
    Cell* expression = lisp::car(lisp::cdr(lisp::cdr(args)));
    std::int32_t code = 0;
    if (lisp::is_string(key) && key->text) {
        code = static_cast<unsigned char>(key->text[0]);
    } else if (lisp::is_integer(key)) {
        code = key->value;
    } else {
        lisp::lisp_message(1, "global-set-key: the key must be an integer or a string\n");
        return nullptr;
    }
    KeyMap* keys = state_of(interpreter).key_map;
    if (!keys || !keys->bind(lisp::int_value(prefix), code, expression)) return nullptr;
    return expression;
}

Cell* bi_set_prefix(LispInterpreter& interpreter, Cell* args, int) {
    state_of(interpreter).current_prefix = lisp::int_value(lisp::car(args));
    return nullptr;
}

// Waits for the key; keys typed ahead are not discarded inside a command.
Cell* bi_get_key(LispInterpreter& interpreter, Cell*, int) {
    return lisp::make_integer(interpreter, screen::read_key());
}

// The loop ends before the next key, so the running command finishes first.
Cell* bi_kill_wex(LispInterpreter& interpreter, Cell*, int) {
    state_of(interpreter).quit = true;
    return nullptr;
}

Cell* bi_get_version(LispInterpreter& interpreter, Cell*, int) { return lisp::make_string(interpreter, kBanner); }

Cell* bi_get_exe_path(LispInterpreter& interpreter, Cell*, int) {
    return lisp::make_string(interpreter, state_of(interpreter).exe_directory);
}

}  // namespace

const lisp::BuiltinEntry kShellBuiltins[6] = {
    {"get-exe-path", FunctionKind::Builtin, 0, bi_get_exe_path},
    {"get-key", FunctionKind::Builtin, 0, bi_get_key},
    {"get-version", FunctionKind::Builtin, 0, bi_get_version},
    {"global-set-key", FunctionKind::Builtin, 3, bi_global_set_key},
    {"kill-wex", FunctionKind::Builtin, 0, bi_kill_wex},
    {"set-prefix", FunctionKind::Builtin, 1, bi_set_prefix},
};

}  // namespace app
