// Three ways of showing a value to the author of an init file: Lisp notation
// through the message channel, a one-line description, and a debug tree on
// the standard error stream. None escapes strings, so none reads back.
#pragma once

#include <string>

#include "lisp/builtin.h"

namespace lisp {

// Lisp notation, each piece one message.
void print_list(const Cell* x);
// The debug tree, one atom per line, indented by tabs.
void print_tree(const Cell* x, int depth);

// The same notation as print_list, as one text (for help screens and tests).
std::string format_list(const Cell* x);

// Structure nested deeper than this is shown as "..." by the printers.
constexpr int kMaxPrintDepth = 1000;

extern const BuiltinEntry kPrinterBuiltins[2];

}  // namespace lisp
