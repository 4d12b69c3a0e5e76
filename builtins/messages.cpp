/*
 * Defines the message texts that the built-ins print when their arguments cannot be used or a
 * result cannot be made. Each text ends with its own line feed, because callers such as bi_list
 * print it through a bare "%s".
 */
#include "builtins/messages.h"

namespace builtins::msg {

const util::MessageText kListNeedsArguments{"list: 1つ以上の引き数が必要です\n"};

const util::MessageText kAddNeedsTwo{"足し算なんだから2つ以上書いてね\n"};
const util::MessageText kSubtractNeedsTwo{"引き算なんだから2つ以上書いてね\n"};
const util::MessageText kMultiplyNeedsTwo{"掛け算なんだから2つ以上書いてね\n"};
const util::MessageText kDivideNeedsTwo{"割り算なんだから2つ以上書いてね\n"};
const util::MessageText kDivisionByZero{"0 で除算しました\n"};
const util::MessageText kLogandNeedsOne{"logand: 1つ以上書いてね\n"};
const util::MessageText kLogiorNeedsOne{"logor: 1つ以上書いてね\n"};
const util::MessageText kLogxorNeedsTwo{"logxor: 2つ以上書いてね\n"};
const util::MessageText kXorNeedsTwo{"eor,xor: 2つ以上書いてね\n"};

const util::MessageText kStrcatNoMemory{"strcat: 記憶がないの\n"};
const util::MessageText kDowncaseNoString{"string-downcase: 文字列を得られなかった\n"};
const util::MessageText kUpcaseNoString{"string-upcase: 文字列を得られなかった\n"};
const util::MessageText kSubseqUsage{"subseq: 引き数は  文字列 整数 [整数]  です\n"};

// Names no function, unlike the list text: edit_path puts the caller's name and a colon before it.
const util::MessageText kPathNeedsOneString{"引き数は文字列1つなの\n"};

}  // namespace builtins::msg
