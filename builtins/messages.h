// Japanese message texts of the built-in library (code page 932 at run time).
#pragma once

#include "util/message_text.h"

namespace builtins::msg {

extern const util::MessageText kListNeedsArguments;

// Arithmetic and logic.
extern const util::MessageText kAddNeedsTwo;
extern const util::MessageText kSubtractNeedsTwo;
extern const util::MessageText kMultiplyNeedsTwo;
extern const util::MessageText kDivideNeedsTwo;
extern const util::MessageText kDivisionByZero;
extern const util::MessageText kLogandNeedsOne;
extern const util::MessageText kLogiorNeedsOne;
extern const util::MessageText kLogxorNeedsTwo;
extern const util::MessageText kXorNeedsTwo;

// Strings.
extern const util::MessageText kStrcatNoMemory;
extern const util::MessageText kDowncaseNoString;
extern const util::MessageText kUpcaseNoString;
extern const util::MessageText kSubseqUsage;

// Path strings: "<name>: " followed by this text.
extern const util::MessageText kPathNeedsOneString;

}  // namespace builtins::msg
