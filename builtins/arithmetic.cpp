// Integers are signed 32-bit values that wrap modulo 2^32. Every operation is
// computed on std::uint32_t and converted back, so no signed overflow ever
// happens in the C++. An operand is taken by value: nil and every cell that
// is not an integer count as 0.
#include "builtins/arithmetic.h"

#include <cstdint>

#include "builtins/family.h"
#include "builtins/messages.h"
#include "lisp/message.h"

namespace builtins {

namespace {

using Word = std::uint32_t;

// The cast keeps the bit pattern, so -1 becomes 0xFFFFFFFF and adding 1 to it wraps to 0, as it
// should.
Word word(const Cell* c) { return static_cast<Word>(lisp::int_value(c)); }
// Two's complement conversion; well defined since C++20.
std::int32_t signed_value(Word w) { return static_cast<std::int32_t>(w); }

Cell* integer(LispInterpreter& interpreter, Word w) { return lisp::make_integer(interpreter, signed_value(w)); }
// False is the null pointer, the same value as nil, so a predicate's result can be tested directly
// as a condition.
Cell* truth(bool yes) { return yes ? lisp::t_cell() : nullptr; }

Cell* first_arg(Cell* args) { return lisp::car(args); }
Cell* second_arg(Cell* args) { return lisp::car(lisp::cdr(args)); }

// Folds the operands left to right with op, starting from the first.
template <typename Op>
Cell* fold(LispInterpreter& interpreter, Cell* args, Op op) {
    // Reads the first cell unchecked, so a caller must have made sure of at least one operand;
    // each does so by testing count first. With a single operand, which bi_logand and bi_logior
    // admit, the loop does not run and the operand's value comes back.
    Word accumulator = word(args->car);
    // The order matters for - and /: (- 10 3 2) goes 10, 7, 5. The walk ends at the first tail
    // that is not a cons.
    for (Cell* rest = args->cdr; lisp::is_cons(rest); rest = rest->cdr) accumulator = op(accumulator, word(rest->car));
    return integer(interpreter, accumulator);
}

// Truncates toward zero. INT_MIN / -1 has no 32-bit value; it wraps to
// INT_MIN, the same result as negating INT_MIN in 32 bits.
Word quotient(Word numerator, Word denominator) {
    // Divides in 64 bits because INT_MIN / -1 overflows in 32, which is undefined in C++. Here it
    // gives 2147483648, whose low 32 bits are INT_MIN again. Both operands must pass through
    // signed_value first: widening a Word directly would turn -7 into 4294967289. The denominator
    // must not be 0; bi_divide sees to that.
    std::int64_t q = std::int64_t{signed_value(numerator)} / std::int64_t{signed_value(denominator)};
    return static_cast<Word>(q);
}

Cell* bi_add(LispInterpreter& interpreter, Cell* args, int count) {
    // The table row says kAnyArity, so the minimum is checked here, before fold reads the first
    // cell.
    if (count < 2) return lisp::fail(msg::kAddNeedsTwo);
    return fold(interpreter, args, [](Word a, Word b) { return a + b; });
}

Cell* bi_subtract(LispInterpreter& interpreter, Cell* args, int count) {
    // There is no one-operand negation: (- 5) is refused, while (- 0 5) gives -5.
    if (count < 2) return lisp::fail(msg::kSubtractNeedsTwo);
    return fold(interpreter, args, [](Word a, Word b) { return a - b; });
}

Cell* bi_multiply(LispInterpreter& interpreter, Cell* args, int count) {
    if (count < 2) return lisp::fail(msg::kMultiplyNeedsTwo);
    // The low 32 bits of a product are the same for signed and unsigned operands, so this holds
    // for negative numbers too: -2 * 3 is 0xFFFFFFFE * 3, which keeps 0xFFFFFFFA, or -6.
    return fold(interpreter, args, [](Word a, Word b) { return a * b; });
}

// A zero denominator is reported each time and skipped; the call still
// yields a number.
Cell* bi_divide(LispInterpreter& interpreter, Cell* args, int count) {
    if (count < 2) return lisp::fail(msg::kDivideNeedsTwo);
    return fold(interpreter, args, [](Word a, Word b) {
        // Tested before quotient, where dividing by 0 would be undefined. An operand that is not
        // an integer counts as 0 and so takes the message path as well.
        if (b != 0) return quotient(a, b);
        lisp::lisp_message(1, "%s", msg::kDivisionByZero.c_str());
        // Keeping the accumulator lets the fold go on: (/ 20 0 3) reports once, stays at 20 and
        // ends at 6.
        return a;
    });
}

Cell* bi_logand(LispInterpreter& interpreter, Cell* args, int count) {
    // One operand is enough here and in bi_logior, unlike in bi_logxor.
    if (count < 1) return lisp::fail(msg::kLogandNeedsOne);
    return fold(interpreter, args, [](Word a, Word b) { return a & b; });
}

Cell* bi_logior(LispInterpreter& interpreter, Cell* args, int count) {
    if (count < 1) return lisp::fail(msg::kLogiorNeedsOne);
    return fold(interpreter, args, [](Word a, Word b) { return a | b; });
}

Cell* bi_logxor(LispInterpreter& interpreter, Cell* args, int count) {
    if (count < 2) return lisp::fail(msg::kLogxorNeedsTwo);
    return fold(interpreter, args, [](Word a, Word b) { return a ^ b; });
}

// Logical exclusive or: the arguments count by truth, not by value.
Cell* bi_eor(LispInterpreter&, Cell* args, int count) {
    if (count < 2) return lisp::fail(msg::kXorNeedsTwo);
    bool odd = false;
    // Each non-nil argument flips odd, so the answer is t for an odd number of them: (xor 1 nil 1)
    // is nil and (xor 1 1 1) is t. The integer 0 is not nil and counts as true.
    for (; lisp::is_cons(args); args = args->cdr) odd = odd != (args->car != nullptr);
    return truth(odd);
}

// Flipping all bits of x gives -x - 1, so (lognot 0) is -1.
Cell* bi_lognot(LispInterpreter& interpreter, Cell* args, int) { return integer(interpreter, ~word(first_arg(args))); }
Cell* bi_1_plus(LispInterpreter& interpreter, Cell* args, int) {
    return integer(interpreter, word(first_arg(args)) + 1);
}
Cell* bi_1_minus(LispInterpreter& interpreter, Cell* args, int) {
    // The smallest integer wraps to the largest: 0x80000000 - 1 is 0x7FFFFFFF.
    return integer(interpreter, word(first_arg(args)) - 1);
}

// Only the low five bits of the count are used; >> copies the sign bit in.
Cell* bi_shift_left(LispInterpreter& interpreter, Cell* args, int) {
    // A C++ shift by 32 or more is undefined; the mask keeps the count within 0 to 31, so 33
    // shifts by 1 and -1 by 31.
    return integer(interpreter, word(first_arg(args)) << (word(second_arg(args)) & 31));
}

Cell* bi_shift_right(LispInterpreter& interpreter, Cell* args, int) {
    Word value = word(first_arg(args));
    Word count = word(second_arg(args)) & 31;
    Word shifted = value >> count;
    // An unsigned >> fills with zeros, so for a negative value the top count bits are set by hand.
    // For -7 >> 1, 0xFFFFFFF9 becomes 0x7FFFFFFC, the mask is 0x80000000 and the result
    // 0xFFFFFFFC, or -4. This rounds down, where (/ -7 2) truncates to -3.
    if ((value & 0x80000000U) && count != 0) shifted |= ~(~Word{0} >> count);
    return integer(interpreter, shifted);
}

// Compares the signed values and not Words, since in unsigned order -1 would be greater than 1.
// Only numbers are compared: two different strings both count as 0 and are equal here.
template <typename Compare>
Cell* compare(Cell* args, Compare relation) {
    return truth(relation(lisp::int_value(first_arg(args)), lisp::int_value(second_arg(args))));
}

Cell* bi_equal(LispInterpreter&, Cell* args, int) { return compare(args, [](auto a, auto b) { return a == b; }); }
Cell* bi_not_equal(LispInterpreter&, Cell* args, int) { return compare(args, [](auto a, auto b) { return a != b; }); }
Cell* bi_less(LispInterpreter&, Cell* args, int) { return compare(args, [](auto a, auto b) { return a < b; }); }
Cell* bi_less_equal(LispInterpreter&, Cell* args, int) { return compare(args, [](auto a, auto b) { return a <= b; }); }
Cell* bi_greater(LispInterpreter&, Cell* args, int) { return compare(args, [](auto a, auto b) { return a > b; }); }
Cell* bi_greater_equal(LispInterpreter&, Cell* args, int) { return compare(args, [](auto a, auto b) { return a >= b; }); }

// zerop, plusp and minusp answer nil for a nil argument; evenp and oddp count
// it as 0.
Cell* bi_zerop(LispInterpreter&, Cell* args, int) {
    Cell* x = first_arg(args);
    // nil would also read as 0, so it is ruled out first. A string still counts as 0 and answers
    // t.
    return truth(x && lisp::int_value(x) == 0);
}
// nil reads as 0, which is neither above nor below zero, so no test for nil is needed here or in
// bi_minusp.
Cell* bi_plusp(LispInterpreter&, Cell* args, int) { return truth(lisp::int_value(first_arg(args)) > 0); }
Cell* bi_minusp(LispInterpreter&, Cell* args, int) { return truth(lisp::int_value(first_arg(args)) < 0); }
// The lowest bit gives the parity of negative numbers too: -3 is 0xFFFFFFFD, which is odd.
Cell* bi_evenp(LispInterpreter&, Cell* args, int) { return truth((word(first_arg(args)) & 1) == 0); }
Cell* bi_oddp(LispInterpreter&, Cell* args, int) { return truth((word(first_arg(args)) & 1) != 0); }

Cell* bi_atom(LispInterpreter&, Cell* args, int) {
    Cell* x = first_arg(args);
    // nil is not an atom here, though bi_listp counts it as a list.
    return truth(x && !lisp::is_cons(x));
}
Cell* bi_consp(LispInterpreter&, Cell* args, int) { return truth(lisp::is_cons(first_arg(args))); }
Cell* bi_integerp(LispInterpreter&, Cell* args, int) { return truth(lisp::is_integer(first_arg(args))); }
Cell* bi_listp(LispInterpreter&, Cell* args, int) {
    Cell* x = first_arg(args);
    return truth(!x || lisp::is_cons(x));
}
Cell* bi_null(LispInterpreter&, Cell* args, int) { return truth(first_arg(args) == nullptr); }
Cell* bi_stringp(LispInterpreter&, Cell* args, int) { return truth(lisp::is_string(first_arg(args))); }
Cell* bi_symbolp(LispInterpreter&, Cell* args, int) { return truth(lisp::is_symbol(first_arg(args))); }

constexpr FunctionKind kEvaluated = FunctionKind::Builtin;

}  // namespace

// What the rows promise (see lisp/builtin.h): every handler here is
// repeatable and only borrows its arguments.
constexpr unsigned kPure = lisp::kRepeatable | lisp::kBorrowsArguments;

// Rows stand in byte order of their names, and a new one should keep it; the size 41 is repeated
// in the header and must change with it. Several names share a handler, such as != with /=, =<
// with <=, and numberp with integerp. To keep the promise of kPure, a handler must not return or
// store a cell of args.
const BuiltinEntry kArithmeticBuiltins[41] = {
    {"!=", kEvaluated, 2, bi_not_equal, kPure},
    {"&", kEvaluated, kAnyArity, bi_logand, kPure},
    {"*", kEvaluated, kAnyArity, bi_multiply, kPure},
    {"+", kEvaluated, kAnyArity, bi_add, kPure},
    {"-", kEvaluated, kAnyArity, bi_subtract, kPure},
    {"/", kEvaluated, kAnyArity, bi_divide, kPure},
    {"/=", kEvaluated, 2, bi_not_equal, kPure},
    {"1+", kEvaluated, 1, bi_1_plus, kPure},
    {"1-", kEvaluated, 1, bi_1_minus, kPure},
    {"<", kEvaluated, 2, bi_less, kPure},
    {"<<", kEvaluated, 2, bi_shift_left, kPure},
    {"<=", kEvaluated, 2, bi_less_equal, kPure},
    {"=", kEvaluated, 2, bi_equal, kPure},
    {"=<", kEvaluated, 2, bi_less_equal, kPure},
    {"==", kEvaluated, 2, bi_equal, kPure},
    {"=>", kEvaluated, 2, bi_greater_equal, kPure},
    {">", kEvaluated, 2, bi_greater, kPure},
    {">=", kEvaluated, 2, bi_greater_equal, kPure},
    {">>", kEvaluated, 2, bi_shift_right, kPure},
    {"^", kEvaluated, kAnyArity, bi_logxor, kPure},
    {"atom", kEvaluated, 1, bi_atom, kPure},
    {"consp", kEvaluated, 1, bi_consp, kPure},
    {"eor", kEvaluated, kAnyArity, bi_eor, kPure},
    {"evenp", kEvaluated, 1, bi_evenp, kPure},
    {"integerp", kEvaluated, 1, bi_integerp, kPure},
    {"listp", kEvaluated, 1, bi_listp, kPure},
    {"logand", kEvaluated, kAnyArity, bi_logand, kPure},
    {"logior", kEvaluated, kAnyArity, bi_logior, kPure},
    {"lognot", kEvaluated, 1, bi_lognot, kPure},
    {"logxor", kEvaluated, kAnyArity, bi_logxor, kPure},
    {"minusp", kEvaluated, 1, bi_minusp, kPure},
    {"null", kEvaluated, 1, bi_null, kPure},
    {"numberp", kEvaluated, 1, bi_integerp, kPure},
    {"oddp", kEvaluated, 1, bi_oddp, kPure},
    {"plusp", kEvaluated, 1, bi_plusp, kPure},
    {"stringp", kEvaluated, 1, bi_stringp, kPure},
    {"symbolp", kEvaluated, 1, bi_symbolp, kPure},
    {"xor", kEvaluated, kAnyArity, bi_eor, kPure},
    {"zerop", kEvaluated, 1, bi_zerop, kPure},
    {"|", kEvaluated, kAnyArity, bi_logior, kPure},
    {"~", kEvaluated, 1, bi_lognot, kPure},
};

}  // namespace builtins
