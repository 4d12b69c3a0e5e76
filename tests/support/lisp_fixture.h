// A fresh interpreter per test, with every message captured.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/app_state.h"
#include "app/lisp_panel_hooks.h"
#include "lisp/cell.h"
#include "lisp/interpreter.h"
#include "lisp/message.h"

namespace testsupport {

// Takes the message channel's output (as the message window would).
class CapturedMessages : public lisp::MessageTarget {
public:
    bool write_message_window(const char* text) override {
        text_ += text;
        return true;
    }
    bool write_background_last_row(const char* text) override {
        text_ += text;
        return true;
    }
    // Everything captured since the last take(), then forgotten.
    std::string take() {
        std::string all;
        all.swap(text_);
        return all;
    }

private:
    std::string text_;
};

class LispTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Reads and evaluates every expression of text; the last value.
    lisp::Cell* eval(const std::string& text);
    // The value of the last expression in Lisp notation.
    std::string run(const std::string& text);
    // Messages (UTF-8) produced since the last call.
    std::string messages();

    // The program's state the built-ins reach, host of the interpreter.
    app::AppState app_state;
    std::unique_ptr<lisp::LispInterpreter> interpreter;
    // The interpreter's hooks, for the panels a test makes.
    std::unique_ptr<app::LispPanelHooks> hooks;
    CapturedMessages captured;
};

// Lisp notation of a value ("nil" for nil).
std::string show(const lisp::Cell* value);

// Test texts are UTF-8 source; the interpreter works in code page 932.
std::string cp932(const std::string& utf8);
std::string utf8(const std::string& cp932_text);

}  // namespace testsupport
