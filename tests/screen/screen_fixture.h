// An open screen on the in-memory back end, for the screen tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/keyboard.h"
#include "screen/memory_backend.h"
#include "screen/screen.h"
#include "util/dbcs.h"

namespace screen::testing {

// The screen is open for the object's lifetime; keys come from its script.
class OpenScreen {
public:
    OpenScreen(int columns, int rows, const std::vector<std::string>& user_screen = {}) : backend(columns, rows) {
        util::nls_init();
        backend.fill(user_screen);
        opened = scr_open(20, backend) == 1;
        set_key_source(&backend);
    }
    ~OpenScreen() {
        scr_close();
        set_key_source(nullptr);
    }
    OpenScreen(const OpenScreen&) = delete;
    OpenScreen& operator=(const OpenScreen&) = delete;

    std::string dump() const { return backend.dump(); }

    MemoryBackend backend;
    bool opened = false;
};

// Lines joined the way MemoryBackend::dump shows a screen.
inline std::string screen_text(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

}  // namespace screen::testing
