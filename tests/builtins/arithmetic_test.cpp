/*
 * Checks the Lisp arithmetic, bitwise, logic, comparison and predicate functions through tables of
 * expressions. Each row pairs an expression with its printed result and, where the call complains,
 * the message text. One parameterised test body evaluates the rows, and each table is attached to
 * it under its own prefix. Together the tables pin down 32-bit wrapping, nil counting as 0 in
 * calculations, and which operand counts are refused.
 */
#include "tests/builtins/pure_case.h"

namespace {

using puretest::Case;

class ArithmeticTest : public puretest::CaseTest {};
// The only test body here. A new table runs only once an INSTANTIATE_TEST_SUITE_P line attaches it
// to this suite.
TEST_P(ArithmeticTest, ValueAndMessages) { check(); }

// Printed once for each zero divisor, so (/ 10 0 0 5) expects it twice.
constexpr const char* kDivByZero = "0 で除算しました\n";

// Operands are folded from the left: 100 / 5 is 20, and 20 / 2 is 10. Division cuts towards zero,
// so -7 / 2 is -3. A zero divisor is reported and skipped, and the fold goes on: (/ 10 0 2) still
// gives 5.
const Case kFolding[] = {
    {"(+ 1 2 3)", "6"},
    {"(- 10 3 2)", "5"},
    {"(* 2 3 4)", "24"},
    {"(/ 100 5 2)", "10"},
    {"(/ 7 2)", "3"},
    {"(/ -7 2)", "-3"},
    {"(/ 7 -2)", "-3"},
    {"(/ 0 5)", "0"},
    {"(/ 10 0 2)", "5", kDivByZero},
    {"(/ 10 0 0 5)", "2", "0 で除算しました\n0 で除算しました\n"},
    {"(/ 10 nil)", "10", kDivByZero},
    // fewer than two operands: the usage text and nil, not the operand
    {"(+ 5)", "nil", "足し算なんだから2つ以上書いてね\n"},
    {"(- 5)", "nil", "引き算なんだから2つ以上書いてね\n"},
    {"(* 5)", "nil", "掛け算なんだから2つ以上書いてね\n"},
    {"(/ 5)", "nil", "割り算なんだから2つ以上書いてね\n"},
    {"(+)", "nil", "足し算なんだから2つ以上書いてね\n"},
    // nil and other non-integers count as 0
    {"(+ nil 2)", "2"},
    {"(1+ nil)", "1"},
    {"(+ \"12\" 'a '(1) 3)", "3"},
};
INSTANTIATE_TEST_SUITE_P(Folding, ArithmeticTest, ::testing::ValuesIn(kFolding));

// Results are kept modulo 2^32: 65537 * 65537 is 4295098369, which leaves 131073. Signed overflow
// is undefined in C++, so the handlers cannot rely on plain int arithmetic for these rows.
const Case kWrapping[] = {
    {"(+ 2147483647 1)", "-2147483648"},
    {"(- -2147483648 1)", "2147483647"},
    {"(* 65536 65536)", "0"},
    {"(* 65537 65537)", "131073"},
    {"(* -2147483648 -1)", "-2147483648"},
    {"(/ -2147483648 -1)", "-2147483648"},  // no 32-bit value: wraps like negation
    {"(/ -2147483648 1)", "-2147483648"},
    {"(1+ 2147483647)", "-2147483648"},
    {"(1- -2147483648)", "2147483647"},
    {"(1- 0)", "-1"},
};
INSTANTIATE_TEST_SUITE_P(Wrapping, ArithmeticTest, ::testing::ValuesIn(kWrapping));

// A count of 33 shifts by 1 and a count of -1 by 31, where C++ leaves such counts undefined. One
// operand is enough for logand and logior, while logxor wants two.
const Case kBitwise[] = {
    {"(logand 12)", "12"},
    {"(logand 12 10 8)", "8"},
    {"(& 12 10)", "8"},
    {"(logand)", "nil", "logand: 1つ以上書いてね\n"},
    {"(&)", "nil", "logand: 1つ以上書いてね\n"},
    {"(logior 12 3)", "15"},
    {"(| 1 2 4)", "7"},
    {"(logior 5)", "5"},
    {"(|)", "nil", "logor: 1つ以上書いてね\n"},
    {"(logxor 12 10)", "6"},
    {"(^ 12 10 6)", "0"},
    {"(logxor 12)", "nil", "logxor: 2つ以上書いてね\n"},
    {"(^ 1)", "nil", "logxor: 2つ以上書いてね\n"},
    {"(lognot 0)", "-1"},
    {"(lognot nil)", "-1"},
    {"(~ -1)", "0"},
    {"(~ 2147483647)", "-2147483648"},
    // shifts use the count modulo 32; >> copies the sign bit
    {"(>> -8 1)", "-4"},
    {"(>> 1 32)", "1"},
    {"(<< 1 32)", "1"},
    {"(<< 1 33)", "2"},
    {"(<< 1 -1)", "-2147483648"},
    {"(<< 3 31)", "-2147483648"},
    {"(>> -1 31)", "-1"},
    {"(>> -2147483648 31)", "-1"},
    {"(>> 2147483647 30)", "1"},
    {"(>> -7 0)", "-7"},
};
INSTANTIATE_TEST_SUITE_P(Bitwise, ArithmeticTest, ::testing::ValuesIn(kBitwise));

// Folded by truth from the left: (xor 1 2) is nil although the bits differ, and a third true
// operand turns it back to 1.
const Case kLogic[] = {
    {"(xor 1 nil)", "1"},
    {"(xor 1 2)", "nil"},
    {"(xor 1 2 3)", "1"},
    {"(xor 0 0)", "nil"},  // judged by truth, not value
    {"(eor nil nil)", "nil"},
    {"(eor nil nil 'a)", "1"},
    {"(xor 1)", "nil", "eor,xor: 2つ以上書いてね\n"},
    {"(eor)", "nil", "eor,xor: 2つ以上書いてね\n"},
};
INSTANTIATE_TEST_SUITE_P(Logic, ArithmeticTest, ::testing::ValuesIn(kLogic));

// A wrong operand count is reported by the evaluator's general message, not by a usage text of the
// function. Comparing the two extreme integers catches a comparison done by subtraction, since
// their difference wraps to -1.
const Case kComparisons[] = {
    {"(= 3 3)", "1"},
    {"(== 3 4)", "nil"},
    {"(= nil 0)", "1"},
    {"(!= 3 4)", "1"},
    {"(/= 3 3)", "nil"},
    {"(< -1 0)", "1"},
    {"(< 0 -1)", "nil"},
    {"(<= 2 2)", "1"},
    {"(=< 3 2)", "nil"},
    {"(> 2147483647 -2147483648)", "1"},
    {"(> 2 2)", "nil"},
    {"(>= 2 3)", "nil"},
    {"(=> 3 3)", "1"},
    {"(= 1 2 3)", "nil", "lisp: Unmatch number of parameters (= ...)\n"},
    {"(1+)", "nil", "lisp: Unmatch number of parameters (1+ ...)\n"},
    // a yes is the shared integer 1, which is t
    {"(list (eq (= 1 1) 1) (eq (zerop 0) t))", "(1 1)"},
    // results outside 0..255 are fresh cells; eq compares their values
    {"(eq (+ 200 100) 300)", "1"},
};
INSTANTIATE_TEST_SUITE_P(Comparisons, ArithmeticTest, ::testing::ValuesIn(kComparisons));

// Here nil does not pass for 0: zerop and evenp refuse it. Unlike in Common Lisp, atom and symbolp
// refuse it too. The row with (oddp -3) matters because -3 % 2 is -1 in C++, not 1.
const Case kPredicates[] = {
    {"(list (zerop 0) (zerop nil) (zerop 3))", "(1 nil nil)"},
    {"(list (plusp 1) (plusp 0) (plusp nil) (plusp -1))", "(1 nil nil nil)"},
    {"(list (minusp -1) (minusp 0) (minusp nil))", "(1 nil nil)"},
    {"(list (evenp nil) (evenp 3) (evenp -4))", "(1 nil 1)"},
    {"(list (oddp -3) (oddp nil) (oddp 2))", "(1 nil nil)"},
    {"(list (atom 5) (atom '(1)) (atom nil) (atom \"s\") (atom 'a))", "(1 nil nil 1 1)"},
    {"(list (listp nil) (listp '(1)) (listp 5))", "(1 1 nil)"},
    {"(list (symbolp 'a) (symbolp nil) (symbolp \"a\"))", "(1 nil nil)"},
    {"(list (numberp 5) (integerp 5) (numberp \"5\") (integerp nil))", "(1 1 nil nil)"},
    {"(list (stringp \"a\") (stringp 'a) (stringp nil))", "(1 nil nil)"},
    {"(list (consp '(1)) (consp nil) (consp 1))", "(1 nil nil)"},
    {"(list (null nil) (null 0) (null '(1)))", "(1 nil nil)"},
};
INSTANTIATE_TEST_SUITE_P(Predicates, ArithmeticTest, ::testing::ValuesIn(kPredicates));

}  // namespace
