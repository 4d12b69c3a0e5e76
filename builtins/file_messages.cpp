/*
 * Defines the message texts that the header declares, each as a shared constant.
 */
#include "builtins/file_messages.h"

namespace builtins::msg {

const util::MessageText kElapsedTime{"所要時間: %lu\n"};
const util::MessageText kSameFile{"コピー元と同じファイルです"};
const util::MessageText kNoMessageWindow{"メッセージウィンドウがありません"};

}  // namespace builtins::msg
