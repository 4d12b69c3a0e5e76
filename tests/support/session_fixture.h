// The running program on the in-memory screen: an interpreter with its key
// map, an init text evaluated before the screen opens, then the screen
// session on two directories. Messages are recorded (and still reach the
// message window once the session runs); keys come from the back end's
// script.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "app/app_state.h"
#include "app/key_map.h"
#include "app/screen_session.h"
#include "lisp/interpreter.h"
#include "lisp/message.h"
#include "screen/memory_backend.h"

namespace testsupport {

// A temporary directory tree described by names: "dir/" makes a
// directory, "name:N" a file of N bytes, "name!" a read-only empty file,
// anything else an empty file. Removed with its contents; the process's
// current directory is put back as it was.
class SessionTree {
public:
    explicit SessionTree(std::initializer_list<const char*> entries);
    ~SessionTree();
    SessionTree(const SessionTree&) = delete;
    SessionTree& operator=(const SessionTree&) = delete;

    const std::string& root() const { return root_; }  // base() + "/tree"
    const std::string& base() const { return base_; }
    std::string at(const std::string& relative) const { return root_ + "/" + relative; }
    void add(const char* entry) const;

private:
    std::string base_;
    std::string root_;
    std::string saved_cwd_;
};

// Records every message, passing it on to the session's windows.
class RecordingTarget : public lisp::MessageTarget {
public:
    bool write_message_window(const char* text) override;
    bool write_background_last_row(const char* text) override;
    std::string take();  // UTF-8, everything since the last take
    lisp::MessageTarget* next = nullptr;

private:
    std::string text_;
};

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Reads and evaluates Lisp text (UTF-8); the last value.
    lisp::Cell* eval(const std::string& text);
    // The last value in Lisp notation, as UTF-8.
    std::string run(const std::string& text);
    // Opens the session on the back end; directories in the system
    // encoding (empty: the current directory).
    void start(const std::string& left, const std::string& right);
    void finish();
    std::string messages() { return recorder.take(); }

    app::AppState& state() { return *app_state; }
    const screen::TextWindow* window(int number);
    std::string row(int y) const { return backend.row_text(y); }

    // The usual hooks, defined before start: nothing hidden, no colours.
    static constexpr const char* kQuietHooks =
        "(defun redraw-all () (redraw 0) (redraw 1))"
        "(defun decide-file-color (name attribute) nil)";

    screen::MemoryBackend backend{80, 25};
    // The program's state, host of the interpreter.
    std::unique_ptr<app::AppState> app_state;
    std::unique_ptr<lisp::LispInterpreter> interpreter;
    std::unique_ptr<app::KeyMap> keys;
    std::unique_ptr<app::ScreenSession> session;
    RecordingTarget recorder;
};

}  // namespace testsupport
