// Shared by the fuzz targets: one interpreter per process, its messages
// swallowed, built-ins called directly by name, and the cells of finished
// inputs collected now and then.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "app/app_state.h"
#include "lisp/builtin.h"
#include "lisp/collector.h"
#include "lisp/interpreter.h"
#include "lisp/message.h"
#include "program/builtin_registry.h"

namespace fuzzsupport {

class Sink : public lisp::MessageTarget {
public:
    bool write_message_window(const char*) override { return true; }
    bool write_background_last_row(const char*) override { return true; }
};

inline lisp::LispInterpreter& interpreter() {
    static Sink sink;
    static app::AppState program;
    static lisp::LispInterpreter* instance = [] {
        lisp::set_message_target(&sink);
        // A small first chunk: every input ends with a collection, which
        // scans the whole pool.
        auto* made = new lisp::LispInterpreter(1000, program::builtin_registry());
        if (!made->ready()) std::abort();
        made->host = &program;
        return made;
    }();
    return *instance;
}

// The handler of a built-in; makes the interpreter first, so the lead-byte
// table is filled before any input is looked at.
inline lisp::Handler builtin(const char* name) {
    interpreter();
    for (const lisp::BuiltinEntry& entry : program::builtin_registry())
        if (std::strcmp(entry.name, name) == 0) return entry.handler;
    std::abort();
}

// Calls a built-in with already evaluated arguments.
inline lisp::Cell* call(lisp::Handler handler, std::initializer_list<lisp::Cell*> args) {
    lisp::Cell* list = nullptr;
    for (auto it = args.end(); it != args.begin();) list = lisp::make_cons(interpreter(), *--it, list);
    return handler(interpreter(), list, static_cast<int>(args.size()));
}

// Nothing of a finished input is rooted, so a collection frees it all. Done
// after every input: libFuzzer runs a leak check after any input that leaves
// memory allocated, which would cost far more than the collection.
inline void collect() { lisp::collect_garbage(interpreter()); }

// A Lisp string of bytes; the text ends at the first NUL as any Lisp text.
// An input of two texts: the bytes before the first NUL, and those after it
// up to the next one (empty when there is no NUL).
struct TwoTexts {
    std::string_view first;
    std::string_view second;
};

inline TwoTexts two_texts(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t split = input.find('\0');
    std::string_view second = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
    return {input.substr(0, split), second.substr(0, second.find('\0'))};
}

inline lisp::Cell* string_cell(std::string_view bytes) {
    return lisp::make_string(interpreter(), bytes.substr(0, bytes.find('\0')));
}

}  // namespace fuzzsupport
