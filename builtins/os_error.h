// Reports of failing system calls, in the two forms the file and process
// built-ins use: "name: error text" and the error text alone.
#pragma once

#include <string>

namespace builtins {

// The C library's text for an error number, as internal text.
std::string error_text(int error);

// "%s: %s\n" with name (internal text) and the error's text.
void report_named_error(const char* name, int error);

// "%s\n" with the error's text alone.
void report_error(int error);

}  // namespace builtins
