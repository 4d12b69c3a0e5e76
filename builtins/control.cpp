/*
 * Decides which argument expressions are evaluated, and how often. The special forms get their
 * arguments unevaluated and pass the chosen ones back to lisp::eval or lisp::eval_body, so control
 * recurses between the evaluator and these handlers. No state is kept here between calls. A null
 * result is nil and means false; any other cell, the integer 0 included, is true.
 */
#include "builtins/control.h"

#include "builtins/family.h"
#include "lisp/evaluator.h"
#include "lisp/message.h"

namespace builtins {

namespace {

Cell* bi_if(LispInterpreter& interpreter, Cell* args, int count) {
    if (count != 2 && count != 3) {
        lisp::lisp_message(1, "(if condision-exp then-exp)\n(if condision-exp then-exp else-exp)\n");
        return nullptr;
    }
    // Only the chosen branch is evaluated, so the other one has no side effects.
    if (lisp::eval(interpreter, lisp::car(args))) return lisp::eval(interpreter, lisp::car(lisp::cdr(args)));
    return lisp::eval(interpreter, lisp::car(lisp::cdr(lisp::cdr(args))));
}

Cell* bi_cond(LispInterpreter& interpreter, Cell* args, int) {
    for (Cell* clause = args; lisp::is_cons(clause); clause = clause->cdr) {
        // The first clause whose test is true ends the walk; the value of the test itself is
        // dropped.
        if (lisp::eval(interpreter, lisp::car(clause->car))) return lisp::eval_body(interpreter, lisp::cdr(clause->car));
    }
    return nullptr;
}

Cell* bi_while(LispInterpreter& interpreter, Cell* args, int count) {
    // The loop reads args unguarded on each pass, so this check has to come first.
    if (count < 2) {
        lisp::lisp_message(1, "(while condition-exp ...)\n");
        return nullptr;
    }
    while (lisp::eval(interpreter, args->car)) lisp::eval_body(interpreter, args->cdr);
    return nullptr;
}

Cell* bi_progn(LispInterpreter& interpreter, Cell* args, int) { return lisp::eval_body(interpreter, args); }

Cell* bi_and(LispInterpreter& interpreter, Cell* args, int count) {
    if (count < 1) {
        lisp::lisp_message(1, "(and exp0 exp1 ...)\n");
        return nullptr;
    }
    Cell* value = nullptr;
    // Stops at the first nil and otherwise keeps the last value: (and 1 2) is 2.
    for (; lisp::is_cons(args); args = args->cdr)
        if (!(value = lisp::eval(interpreter, args->car))) return nullptr;
    return value;
}

Cell* bi_or(LispInterpreter& interpreter, Cell* args, int count) {
    if (count < 1) {
        lisp::lisp_message(1, "(or exp0 exp1 ...)\n");
        return nullptr;
    }
    // Gives the value itself and not t: (or nil 5 (f)) is 5, and f is not called.
    for (; lisp::is_cons(args); args = args->cdr)
        if (Cell* value = lisp::eval(interpreter, args->car)) return value;
    return nullptr;
}

Cell* bi_quote(LispInterpreter&, Cell* args, int) { return lisp::car(args); }

Cell* bi_not(LispInterpreter&, Cell* args, int) { return lisp::car(args) ? nullptr : lisp::t_cell(); }

// The argument arrives already evaluated, so this evaluates its result once more.
Cell* bi_eval(LispInterpreter& interpreter, Cell* args, int) { return lisp::eval(interpreter, lisp::car(args)); }

}  // namespace

// Rows stand in byte order of their names. eval is the one row without kRepeatable.
const BuiltinEntry kControlBuiltins[11] = {
    {"&&", FunctionKind::SpecialForm, kAnyArity, bi_and, lisp::kRepeatable},
    {"and", FunctionKind::SpecialForm, kAnyArity, bi_and, lisp::kRepeatable},
    {"cond", FunctionKind::SpecialForm, kAnyArity, bi_cond, lisp::kRepeatable},
    {"eval", FunctionKind::Builtin, 1, bi_eval},
    {"if", FunctionKind::SpecialForm, kAnyArity, bi_if, lisp::kRepeatable},
    {"not", FunctionKind::Builtin, 1, bi_not, lisp::kRepeatable},
    {"or", FunctionKind::SpecialForm, kAnyArity, bi_or, lisp::kRepeatable},
    {"progn", FunctionKind::SpecialForm, kAnyArity, bi_progn, lisp::kRepeatable},
    {"quote", FunctionKind::SpecialForm, 1, bi_quote, lisp::kRepeatable},
    {"while", FunctionKind::SpecialForm, kAnyArity, bi_while, lisp::kRepeatable},
    {"||", FunctionKind::SpecialForm, kAnyArity, bi_or, lisp::kRepeatable},
};

}  // namespace builtins
