/*
 * Holds one program-wide feedback pointer, null until set and never deleted here.
 */
#include "builtins/operation_feedback.h"

namespace builtins {

namespace {
OperationFeedback* installed = nullptr;
}

void set_operation_feedback(OperationFeedback* feedback) { installed = feedback; }

OperationFeedback* operation_feedback() { return installed; }

}  // namespace builtins
