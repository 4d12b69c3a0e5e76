/*
 * Defines the Japanese texts, some of them printf formats, that the interpreter core prints. A
 * const at namespace scope is local to its file unless declared extern first, so including the
 * header is what lets other files link to these.
 */
#include "lisp/messages.h"

namespace lisp::msg {

const util::MessageText kCopyObjectInternal{"copy object: 内部エラー\n"};
const util::MessageText kLifreeBadArgument{"lifree: 内部エラー 不正な引数 %p\n"};
const util::MessageText kReportTexts{"シンボル 文字列など: %ld/%ld (使用/確保)\n"};
const util::MessageText kAssignToConstant{"定数シンボル %s への代入\n"};
const util::MessageText kFuncallBadParameter{"funcall: 関数の引き数の記述がへん\n"};
const util::MessageText kDefunTooFewArguments{"defun: 引き数は2つ以上です\n"};
const util::MessageText kDefunNameExpected{"defun: 第1引き数は関数名です\n"};
const util::MessageText kDefunParameterListExpected{"defun: 第2引き数は仮引き数のリストです\n"};
const util::MessageText kDefunCannotRegister{"defun: メモリ不足などで関数を登録できません\n"};
const util::MessageText kPrintNil{"print: にる\n"};
const util::MessageText kPrintError{"print: 記憶がないの…\n"};
const util::MessageText kPrintCons{"cons です\n"};
const util::MessageText kPrintString{"文字列: %s\n"};
const util::MessageText kPrintSymbol{"シンボル: %s\n"};
// The precision pads the hexadecimal form to ten digits after the 0x: 255 prints as 255
// (0x00000000ff).
const util::MessageText kPrintInteger{"値は %d (%#10.10x)\n"};
const util::MessageText kPrintInternal{"print: 内部エラー\n"};
const util::MessageText kLetBadBinding{"let: 変数リストの記述がへん\n"};
const util::MessageText kLetStarBadBinding{"let*: 変数リストの記述がへん\n"};
const util::MessageText kProgBadVariable{"prog: 変数リストの記述がへん\n"};

}  // namespace lisp::msg
