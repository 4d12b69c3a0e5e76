#include "builtins/messages.h"

namespace builtins::msg {

const util::MessageText kListNeedsArguments{"list: 1つ以上の引き数が必要です\n"};

}  // namespace builtins::msg
