// The special forms that create or change variables: setq, defvar, let,
// let*, prog. let, let* and prog raise depth while they run, so their
// variables are visible in their own body and hidden from the functions it
// calls; none of them changes frame_level.
#include "lisp/binding_forms.h"

#include <vector>

#include "lisp/evaluator.h"
#include "lisp/interpreter.h"
#include "lisp/message.h"
#include "lisp/messages.h"

namespace lisp {

namespace {

// The symbol a let binding names: the binding itself or its first element.
Cell* binding_name(Cell* binding) {
    if (is_symbol(binding)) return binding;
    if (is_cons(binding) && is_symbol(binding->car)) return binding->car;
    return nullptr;
}

void unbind_names(VariableTable& variables, Cell* bindings) {
    for (Cell* b = bindings; is_cons(b); b = b->cdr) {
        Cell* name = binding_name(b->car);
        if (!name) continue;
        if (Binding* found = variables.find(symbol_of(name))) variables.remove(found);
    }
}

Cell* bi_setq(LispInterpreter& interpreter, Cell* args, int count) {
    if (count % 2 != 0) {
        lisp_message(1, "setq: argument too short\n");
        return nullptr;
    }
    VariableTable& variables = interpreter.variables();
    Cell* last = nullptr;
    for (Cell* pair = args; is_cons(pair); pair = cdr(pair->cdr)) {
        Cell* name = pair->car;
        if (!is_symbol(name)) {
            lisp_message(1, "setq: not symbol\n");
            return last;
        }
        Binding* binding = variables.find(symbol_of(name));
        if (!binding) binding = variables.add(symbol_of(name), 0);
        Cell* value = eval(interpreter, car(pair->cdr));
        VariableTable::set(interpreter, binding, value);
        last = value;
    }
    return last;
}

Cell* bi_defvar(LispInterpreter& interpreter, Cell* args, int count) {
    if (count < 1 || count > 3) {
        lisp_message(1, "(defvar symbol value [document])\n");
        return nullptr;
    }
    Cell* name = car(args);
    if (!is_symbol(name)) {
        lisp_message(1, "defvar: not symbol\n");
        return nullptr;
    }
    VariableTable& variables = interpreter.variables();
    if (variables.find(symbol_of(name))) return nullptr;
    Binding* binding = variables.add(symbol_of(name), 0);
    Cell* value = count >= 2 ? eval(interpreter, car(cdr(args))) : nullptr;
    VariableTable::set(interpreter, binding, value);
    return value;
}

// let evaluates every initial value first, outside its variables; let*
// binds each variable (to nil) before its initial value is evaluated, so
// that value sees the variables before it and itself as nil. The message
// is converted only when it is shown: its first conversion builds the code
// page tables, which a start that never needs them should not pay for.
Cell* bind_and_run(LispInterpreter& interpreter, Cell* args, bool one_by_one, const util::MessageText& bad_binding) {
    Cell* bindings = car(args);
    std::vector<Cell*> initial;
    if (!one_by_one) {
        initial.reserve(static_cast<std::size_t>(list_length(bindings)));
        for (Cell* b = bindings; is_cons(b); b = b->cdr)
            initial.push_back(is_cons(b->car) ? eval(interpreter, car(b->car->cdr)) : nullptr);
    }
    VariableTable& variables = interpreter.variables();
    int level = ++interpreter.depth;
    std::size_t i = 0;
    for (Cell* b = bindings; is_cons(b); b = b->cdr, ++i) {
        Cell* name = binding_name(b->car);
        if (!name) {
            lisp_message(1, "%s", bad_binding.c_str());
            continue;
        }
        Binding* binding = variables.add(symbol_of(name), level);
        if (!one_by_one) binding->value = initial[i];
        else if (is_cons(b->car)) binding->value = eval(interpreter, car(b->car->cdr));
    }
    Cell* result = eval_body(interpreter, cdr(args));
    unbind_names(variables, bindings);
    --interpreter.depth;
    return result;
}

Cell* bi_let(LispInterpreter& interpreter, Cell* args, int) {
    return bind_and_run(interpreter, args, false, msg::kLetBadBinding);
}

Cell* bi_let_star(LispInterpreter& interpreter, Cell* args, int) {
    return bind_and_run(interpreter, args, true, msg::kLetStarBadBinding);
}

Cell* bi_prog(LispInterpreter& interpreter, Cell* args, int) {
    Cell* names = car(args);
    VariableTable& variables = interpreter.variables();
    int level = ++interpreter.depth;
    for (Cell* v = names; is_cons(v); v = v->cdr) {
        if (is_symbol(v->car)) variables.add(symbol_of(v->car), level);
        else lisp_message(1, "%s", msg::kProgBadVariable.c_str());
    }
    Cell* result = eval_body(interpreter, cdr(args));
    for (Cell* v = names; is_cons(v); v = v->cdr) {
        if (!is_symbol(v->car)) {
            lisp_message(1, "%s", msg::kProgBadVariable.c_str());
            continue;
        }
        if (Binding* found = variables.find(symbol_of(v->car))) variables.remove(found);
    }
    --interpreter.depth;
    return result;
}

}  // namespace

const BuiltinEntry kBindingBuiltins[5] = {
    {"defvar", FunctionKind::SpecialForm, kAnyArity, bi_defvar},
    {"let", FunctionKind::SpecialForm, kAnyArity, bi_let},
    {"let*", FunctionKind::SpecialForm, kAnyArity, bi_let_star},
    {"prog", FunctionKind::SpecialForm, kAnyArity, bi_prog},
    {"setq", FunctionKind::SpecialForm, kAnyArity, bi_setq},
};

}  // namespace lisp
