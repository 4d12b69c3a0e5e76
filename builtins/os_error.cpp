/*
 * Turns error numbers into readable text and prints it as Lisp messages.
 */
#include "builtins/os_error.h"

#include <cstring>

#include "lisp/message.h"
#include "util/encoding.h"

namespace builtins {

// Returns a string of its own, since strerror may reuse its buffer.
std::string error_text(int error) { return util::to_internal(std::strerror(error)); }

void report_named_error(const char* name, int error) {
    lisp::lisp_message(1, "%s: %s\n", name, error_text(error).c_str());
}

void report_error(int error) { lisp::lisp_message(1, "%s\n", error_text(error).c_str()); }

}  // namespace builtins
