/*
 * Builds a throwaway directory tree and runs a whole session over it on an in-memory screen. SetUp
 * prepares the state, interpreter and key map and directs messages to the recorder, so Lisp can be
 * evaluated before start() opens the session. From then on the recorder stands in front of the
 * session's windows, keeping a copy of each message and passing it on. finish() undoes that link,
 * and TearDown calls it first.
 */
#include "program/builtin_registry.h"
#include "tests/support/session_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "lisp/evaluator.h"
#include "screen/keyboard.h"
#include "screen/screen.h"
#include "screen/window_handle.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/lisp_fixture.h"
#include "util/dbcs.h"

namespace testsupport {

SessionTree::SessionTree(std::initializer_list<const char*> entries) {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) saved_cwd_ = cwd;
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp writes the final name over the X's, so it needs the
    // string's own buffer.
    base_ = std::string(tmp && *tmp ? tmp : "/tmp") + "/wex-session-XXXXXX";
    if (!mkdtemp(base_.data())) ADD_FAILURE() << "mkdtemp: " << std::strerror(errno);
    root_ = base_ + "/tree";
    mkdir(root_.c_str(), 0755);
    for (const char* entry : entries) add(entry);
}

SessionTree::~SessionTree() {
    // Leaves the tree before it is removed, so the process is not left in a deleted directory.
    if (!saved_cwd_.empty() && chdir(saved_cwd_.c_str()) != 0) ADD_FAILURE() << "chdir back";
    remove_test_tree(base_);
}

// Parent directories must be listed before their contents, as mkdir makes one level. The last
// character decides first, then a colon: "a.txt:10" becomes a.txt holding ten 'x' bytes.
void SessionTree::add(const char* entry) const {
    std::string_view text(entry);
    if (text.ends_with('/')) {
        mkdir(at(std::string(text.substr(0, text.size() - 1))).c_str(), 0755);
    } else if (text.ends_with('!')) {
        std::string path = at(std::string(text.substr(0, text.size() - 1)));
        write_file(path, "");
        // Done after the write, because mode 0444 would normally refuse it.
        chmod(path.c_str(), 0444);
    } else if (std::size_t colon = text.find(':'); colon != std::string_view::npos) {
        std::string size(text.substr(colon + 1));
        write_file(at(std::string(text.substr(0, colon))), std::string(std::stoul(size), 'x'));
    } else {
        write_file(at(std::string(text)), "");
    }
}

bool RecordingTarget::write_message_window(const char* text) {
    text_ += text;
    if (next) next->write_message_window(text);
    return true;
}

bool RecordingTarget::write_background_last_row(const char* text) {
    text_ += text;
    if (next) next->write_background_last_row(text);
    return true;
}

// Converting the joined text here keeps a double-byte character whole even if two writes split it.
std::string RecordingTarget::take() {
    std::string all;
    all.swap(text_);
    return utf8(all);
}

void SessionTest::SetUp() {
    util::nls_init();
    app_state = std::make_unique<app::AppState>();
    interpreter = std::make_unique<lisp::LispInterpreter>(12000, program::builtin_registry());
    ASSERT_TRUE(interpreter->ready());
    interpreter->host = app_state.get();
    keys = std::make_unique<app::KeyMap>(*interpreter);
    app_state->key_map = keys.get();
    lisp::set_message_target(&recorder);
    lisp::set_message_interpreter(interpreter.get());
    screen::set_key_source(&backend);
}

void SessionTest::TearDown() {
    finish();
    screen::set_key_source(nullptr);
    lisp::set_message_target(nullptr);
    lisp::set_message_interpreter(nullptr);
    // The old state, with what it holds, is destroyed here while the key map and interpreter still
    // exist.
    app_state = std::make_unique<app::AppState>();
    keys.reset();
    interpreter.reset();
    app_state.reset();
}

lisp::Cell* SessionTest::eval(const std::string& text) { return lisp::eval_text(*interpreter, cp932(text).c_str()); }

std::string SessionTest::run(const std::string& text) { return utf8(show(eval(text))); }

void SessionTest::start(const std::string& left, const std::string& right) {
    session = std::make_unique<app::ScreenSession>(*interpreter, *app_state, *keys);
    ASSERT_TRUE(session->start(backend, left, right));
    // The session installed its windows as the target; record in front.
    recorder.next = &session->message_target();
    lisp::set_message_target(&recorder);
}

// Does nothing without a session, so a test may call it before TearDown does. The recorder's link
// is cut first because it points into the session.
void SessionTest::finish() {
    if (!session) return;
    recorder.next = nullptr;
    session->finish();
    session.reset();
    lisp::set_message_target(&recorder);
}

// The number must be a valid index of window_table; an empty slot gives null.
const screen::TextWindow* SessionTest::window(int number) {
    const screen::Window* w = app_state->window_table[static_cast<std::size_t>(number)].get();
    return w ? w->text() : nullptr;
}

}  // namespace testsupport
