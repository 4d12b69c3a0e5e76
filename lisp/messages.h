// Japanese message texts of the interpreter core (code page 932 at run time).
#pragma once

#include "util/message_text.h"

namespace lisp::msg {

// Callers see only these declarations, so the compiler cannot check arguments against a text's
// conversions: a change to the conversions must be matched by hand at the calls.
extern const util::MessageText kCopyObjectInternal;
extern const util::MessageText kLifreeBadArgument;
// Takes two longs, used before reserved.
extern const util::MessageText kReportTexts;
extern const util::MessageText kAssignToConstant;
extern const util::MessageText kFuncallBadParameter;
extern const util::MessageText kDefunTooFewArguments;
extern const util::MessageText kDefunNameExpected;
extern const util::MessageText kDefunParameterListExpected;
extern const util::MessageText kDefunCannotRegister;
extern const util::MessageText kPrintNil;
extern const util::MessageText kPrintError;
extern const util::MessageText kPrintCons;
extern const util::MessageText kPrintString;
extern const util::MessageText kPrintSymbol;
// Takes two arguments, an int for the decimal form and an unsigned int for the hexadecimal one.
extern const util::MessageText kPrintInteger;
extern const util::MessageText kPrintInternal;
extern const util::MessageText kLetBadBinding;
extern const util::MessageText kLetStarBadBinding;
extern const util::MessageText kProgBadVariable;

}  // namespace lisp::msg
