/*
 * Gives each test a new interpreter and points the message channel at the test's own capture until
 * teardown. Test text goes in as UTF-8 and is evaluated as code page 932; results and captured
 * messages are turned back into UTF-8.
 */
#include "program/builtin_registry.h"
#include "tests/support/lisp_fixture.h"

#include "lisp/evaluator.h"
#include "lisp/printer.h"
#include "util/encoding.h"

namespace testsupport {

void LispTest::SetUp() {
    interpreter = std::make_unique<lisp::LispInterpreter>(12000, program::builtin_registry());
    ASSERT_TRUE(interpreter->ready());
    interpreter->host = &app_state;
    hooks = std::make_unique<app::LispPanelHooks>(*interpreter);
    lisp::set_message_target(&captured);
    lisp::set_message_interpreter(interpreter.get());
}

void LispTest::TearDown() {
    // The channel lets go of the capture and the interpreter before they are destroyed, and the
    // hooks go before the interpreter they were built on.
    lisp::set_message_target(nullptr);
    lisp::set_message_interpreter(nullptr);
    hooks.reset();
    interpreter.reset();
}

lisp::Cell* LispTest::eval(const std::string& text) { return lisp::eval_text(*interpreter, cp932(text).c_str()); }

std::string LispTest::run(const std::string& text) { return utf8(show(eval(text))); }

std::string LispTest::messages() { return utf8(captured.take()); }

std::string show(const lisp::Cell* value) { return lisp::format_list(value); }

std::string cp932(const std::string& utf8_text) { return util::utf8_to_internal(utf8_text); }
std::string utf8(const std::string& cp932_text) { return util::internal_to_utf8(cp932_text); }

}  // namespace testsupport
