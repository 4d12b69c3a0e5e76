// The keys and the screen for a long file operation (see
// operation_feedback.h): Esc or Ctrl-G typed ahead stops it,
// other keys stay for the command; its progress reaches the display at
// once.
#pragma once

#include "builtins/operation_feedback.h"

namespace app {

class OperationKeys : public builtins::OperationFeedback {
public:
    bool stop_typed() override;
    void show_now() override;
};

}  // namespace app
