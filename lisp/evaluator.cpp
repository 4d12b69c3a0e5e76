#include "lisp/evaluator.h"

#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "lisp/interpreter.h"
#include "lisp/message.h"
#include "lisp/messages.h"
#include "lisp/printer.h"
#include "lisp/symbol.h"
#include "lisp/world_version.h"

namespace lisp {

namespace {

// Bounds the native recursion of eval. The outermost evaluation also clears
// a pending unwind, on entry and on exit, and notes where its frame is.
class EvalFrame {
public:
    explicit EvalFrame(LispInterpreter& interpreter) : interpreter_(interpreter) {
        if (interpreter_.eval_depth == 0) {
            interpreter_.unwinding = false;
            interpreter_.eval_stack_base = static_cast<const char*>(__builtin_frame_address(0));
        }
        ++interpreter_.eval_depth;
    }
    ~EvalFrame() {
        if (--interpreter_.eval_depth == 0) interpreter_.unwinding = false;
    }
    EvalFrame(const EvalFrame&) = delete;
    EvalFrame& operator=(const EvalFrame&) = delete;

private:
    LispInterpreter& interpreter_;
};

// True when this evaluation is nested too deeply, by count or by the stack
// its frames take (the frame address, not a local's: the sanitizers may
// keep locals elsewhere). The stack grows downwards.
bool nested_too_deeply(const LispInterpreter& interpreter) {
    if (interpreter.eval_depth > kMaxEvalDepth) return true;
    if (!interpreter.eval_stack_base) return false;
    auto base = reinterpret_cast<std::uintptr_t>(interpreter.eval_stack_base);
    auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    return here < base && base - here > static_cast<std::uintptr_t>(interpreter.eval_stack_limit);
}

[[gnu::noinline]] void ask_interrupt_source(LispInterpreter& interpreter) {
    interpreter.steps_until_interrupt_check = kStepsBetweenInterruptChecks;
    if (interpreter.interrupt_source && interpreter.interrupt_source->interrupt_requested())
        stop_evaluation(interpreter, kInterruptedMessage);
}

// Asks the interrupt source, once per kStepsBetweenInterruptChecks calls;
// the count alone stays inline in every step.
inline void count_step(LispInterpreter& interpreter) {
    if (--interpreter.steps_until_interrupt_check > 0) [[likely]]
        return;
    ask_interrupt_source(interpreter);
}

// The value bound to a symbol, or nil with a message when there is none.
[[gnu::always_inline]] inline Cell* symbol_value(LispInterpreter& interpreter, const Cell* symbol) {
    Binding* binding = interpreter.variables().find(symbol_of(symbol));
    if (!binding) {
        lisp_message(1, "lisp:: Undefined variable: %s\n", symbol->text);
        return nullptr;
    }
    return VariableTable::value(binding);
}

// The value of one argument of a call. Strings, integers and variables
// skip the rest of eval's bookkeeping (a hook's arguments are mostly
// literals and its parameters). They still count as a step; inside an
// evaluation nothing else changes, as the caller looks for an unwinding
// once all arguments are in.
[[gnu::always_inline]] inline Cell* evaluate_argument(LispInterpreter& interpreter, Cell* x) {
    if (x && interpreter.eval_depth > 0) {
        switch (x->type) {
        case CellType::String:
        case CellType::Integer: count_step(interpreter); return x;
        case CellType::Symbol:
            count_step(interpreter);
            return interpreter.unwinding ? nullptr : symbol_value(interpreter, x);
        default: break;
        }
    }
    return eval(interpreter, x);
}

// A short list of what one call holds (its argument values, its parameter
// bindings); the usual few stay on the stack.
template <typename T>
class CallList {
public:
    void push_back(T item) {
        if (count_ < inline_.size()) inline_[count_] = item;
        else more_.push_back(item);
        ++count_;
    }
    T operator[](std::size_t i) const { return i < inline_.size() ? inline_[i] : more_[i - inline_.size()]; }
    std::size_t size() const { return count_; }

private:
    std::array<T, 8> inline_;
    std::size_t count_ = 0;
    std::vector<T> more_;
};

// Out of line: its frame is large, and every call of a built-in would pay
// for it in call_function.
[[gnu::noinline]] Cell* call_user_function(LispInterpreter& interpreter, Cell* lambda, Cell* args, int count,
                                           bool evaluate) {
    CallList<Cell*> values;
    for (int i = 0; i < count; ++i, args = cdr(args))
        values.push_back(evaluate ? evaluate_argument(interpreter, car(args)) : car(args));
    // Arguments cut short by an unwinding are not a call.
    if (interpreter.unwinding) return nullptr;

    VariableTable& variables = interpreter.variables();
    int level = ++interpreter.depth;
    Cell* parameters = car(lambda);
    int position = 0;
    // Removed as the call returns: exactly these, without looking their
    // names up again.
    CallList<Binding*> bindings;
    for (Cell* p = parameters; is_cons(p); p = p->cdr, ++position) {
        if (!is_symbol(p->car)) {
            lisp_message(1, "%s", msg::kFuncallBadParameter.c_str());
            continue;
        }
        Binding* binding = variables.add(symbol_of(p->car), level);
        binding->value = position < count ? values[static_cast<std::size_t>(position)] : nullptr;
        bindings.push_back(binding);
    }
    int saved_frame = variables.set_frame_level(level);
    Cell* result = eval_body(interpreter, cdr(lambda));
    for (std::size_t i = 0; i < bindings.size(); ++i) variables.remove(bindings[i]);
    variables.set_frame_level(saved_frame);
    --interpreter.depth;
    return result;
}

// The evaluated arguments of one call as a list outside the pool, for a
// handler that only borrows its list: it lives as long as the call.
class BorrowedArguments {
public:
    BorrowedArguments(LispInterpreter& interpreter, Cell* args, int count) {
        Cell* cells = inline_.data();
        if (count > static_cast<int>(inline_.size())) {
            heap_.resize(static_cast<std::size_t>(count));
            cells = heap_.data();
        }
        for (int i = 0; i < count; ++i, args = cdr(args)) {
            Cell& node = cells[i];
            node.type = CellType::Cons;
            node.mark = 1;
            node.car = evaluate_argument(interpreter, car(args));
            node.cdr = i + 1 < count ? &cells[i + 1] : nullptr;
        }
        list_ = count > 0 ? cells : nullptr;
    }
    BorrowedArguments(const BorrowedArguments&) = delete;
    BorrowedArguments& operator=(const BorrowedArguments&) = delete;
    Cell* list() const { return list_; }

private:
    // Room for the longest lists calls usually have (a suffix test with a
    // dozen suffixes); not cleared: every cell of the list is written.
    std::array<Cell, 16> inline_;
    std::vector<Cell> heap_;
    Cell* list_ = nullptr;
};

// What a call of a built-in needs of its entry: a copy, since a handler
// may define functions and so move the table's entries.
struct Callee {
    Handler handler;
    unsigned traits;
    const char* usage;
};

// The handler's answer, with the row's usage text the one a failed
// argument check reports.
[[gnu::always_inline]] inline Cell* run_handler(LispInterpreter& interpreter, const Callee& callee, Cell* args, int count) {
    const char* outer = std::exchange(interpreter.running_usage, callee.usage);
    Cell* answer = callee.handler(interpreter, args, count);
    interpreter.running_usage = outer;
    return answer;
}

// The handler's answer to the evaluated arguments, noting where the traced
// text went among them.
[[gnu::noinline]] Cell* traced_call(LispInterpreter& interpreter, const Callee& callee, Cell* values, int count) {
    TextTrace& trace = *interpreter.text_trace;
    bool tested = false;
    int position = 0;
    for (Cell* value = values; is_cons(value); value = value->cdr, ++position) {
        if (value->car != trace.text) continue;
        if (position == 0 && (callee.traits & kTestsEndings)) tested = true;
        else trace.seen = true;
    }
    Cell* answer = run_handler(interpreter, callee, values, count);
    if (tested) {
        EndingTest test;
        for (Cell* ending = cdr(values); is_cons(ending); ending = ending->cdr) {
            if (is_string(ending->car) && ending->car->text) test.endings.emplace_back(ending->car->text);
            else test.endings.emplace_back();
        }
        test.outcome = int_value(answer);
        trace.tests.push_back(std::move(test));
    }
    return answer;
}

[[gnu::always_inline]] inline Cell* call_handler(LispInterpreter& interpreter, const Callee& callee, Cell* values, int count) {
    if (interpreter.text_trace) [[unlikely]]
        return traced_call(interpreter, callee, values, count);
    return run_handler(interpreter, callee, values, count);
}

// The evaluated arguments in a fresh list of pool cells, for a handler
// that may keep it.
[[gnu::noinline]] Cell* call_with_fresh_list(LispInterpreter& interpreter, const Callee& callee, Cell* args,
                                             int count) {
    ListBuilder values;
    for (int i = 0; i < count; ++i, args = cdr(args)) {
        Cell* value = evaluate_argument(interpreter, car(args));
        // The list holds a copy of a hook's text (see lasting_value).
        if (interpreter.text_trace && value == interpreter.text_trace->text) [[unlikely]]
            interpreter.text_trace->seen = true;
        values.append(value);
    }
    // A built-in never acts on the nils of an unwinding (a file command
    // would take them for its arguments).
    if (interpreter.unwinding) return nullptr;
    if (values.failed()) {
        lisp_message(1, "lisp:: Memory exhasted.\n");
        return nullptr;
    }
    return call_handler(interpreter, callee, values.list(), count);
}

[[gnu::always_inline]] inline Cell* call_builtin(LispInterpreter& interpreter, const Callee& callee, Cell* args, int count, bool evaluate) {
    if (!evaluate) return run_handler(interpreter, callee, args, count);
    if (!(callee.traits & kBorrowsArguments)) return call_with_fresh_list(interpreter, callee, args, count);
    BorrowedArguments values(interpreter, args, count);
    if (interpreter.unwinding) return nullptr;
    return call_handler(interpreter, callee, values.list(), count);
}

// Calls the function of entry, named name.
[[gnu::always_inline]] inline Cell* call_function(LispInterpreter& interpreter, const FunctionEntry* found, const char* name,
                                                Cell* args, int count,
                    bool evaluate) {
    if (!found) {
        lisp_message(1, "lisp: Undefined function: %s\n", name);
        return nullptr;
    }
    const FunctionEntry& entry = *found;
    if (entry.arity != kAnyArity && count != entry.arity) {
        lisp_message(1, "lisp: Unmatch number of parameters (%s ...)\n", name);
        return nullptr;
    }
    if (entry.kind == FunctionKind::UserFunction)
        return call_user_function(interpreter, entry.lambda, args, count, evaluate);
    // A user function's own calls answer for it.
    if (!(entry.traits & kRepeatable)) note_world_change();
    Callee callee{entry.handler, entry.traits, entry.usage};
    if (entry.kind == FunctionKind::SpecialForm) return run_handler(interpreter, callee, args, count);
    return call_builtin(interpreter, callee, args, count, evaluate);
}

[[gnu::always_inline]] inline Cell* apply_symbol(LispInterpreter& interpreter, const Cell* function, Cell* args, int count, bool evaluate) {
    if (interpreter.unwinding) return nullptr;
    return call_function(interpreter, FunctionTable::entry_of(symbol_of(function)), function->text, args, count,
                         evaluate);
}

// The frame of the native call about to be made: one per level of such
// calls in progress (see argument_frame.h).
class NativeCall {
public:
    explicit NativeCall(LispInterpreter& interpreter) : interpreter_(interpreter) {
        auto& frames = interpreter_.argument_frames;
        if (static_cast<std::size_t>(interpreter_.native_calls) == frames.size())
            frames.push_back(std::make_unique<ArgumentFrame>());
        frame_ = frames[static_cast<std::size_t>(interpreter_.native_calls++)].get();
    }
    ~NativeCall() { --interpreter_.native_calls; }
    NativeCall(const NativeCall&) = delete;
    NativeCall& operator=(const NativeCall&) = delete;
    ArgumentFrame& frame() { return *frame_; }

private:
    LispInterpreter& interpreter_;
    ArgumentFrame* frame_;
};

bool atoms_eq(const Cell* a, const Cell* b) {
    if (a->type != b->type) return false;
    switch (a->type) {
    case CellType::Integer: return a->value == b->value;
    case CellType::String:
    case CellType::Symbol: return a->text && b->text && std::strcmp(a->text, b->text) == 0;
    case CellType::Error:
    case CellType::Cons: return false;
    }
    return false;
}

bool trees_equal(const Cell* a, const Cell* b) {
    std::vector<std::pair<const Cell*, const Cell*>> work{{a, b}};
    while (!work.empty()) {
        auto [x, y] = work.back();
        work.pop_back();
        if (!x || !y) {
            if (x != y) return false;
            continue;
        }
        if (x->type != y->type) return false;
        if (x->type == CellType::Cons) {
            work.emplace_back(x->cdr, y->cdr);
            work.emplace_back(x->car, y->car);
        } else if (!atoms_eq(x, y)) {
            return false;
        }
    }
    return true;
}

Cell* bi_defun(LispInterpreter& interpreter, Cell* args, int count) {
    if (count < 2) {
        lisp_message(1, "%s", msg::kDefunTooFewArguments.c_str());
        return nullptr;
    }
    Cell* name = car(args);
    if (!is_symbol(name)) {
        lisp_message(1, "%s", msg::kDefunNameExpected.c_str());
        return nullptr;
    }
    Cell* lambda = cdr(args);
    Cell* parameters = car(lambda);
    if (parameters && !is_cons(parameters)) {
        lisp_message(1, "%s", msg::kDefunParameterListExpected.c_str());
        return nullptr;
    }
    int index = interpreter.functions().add(symbol_of(name));
    if (index < 0) {
        lisp_message(1, "%s", msg::kDefunCannotRegister.c_str());
        return nullptr;
    }
    interpreter.functions().set_user_function(index, lambda, list_length(parameters));
    return name;
}

Cell* bi_eq(LispInterpreter&, Cell* args, int) {
    Cell* a = car(args);
    Cell* b = car(cdr(args));
    if (!a || !b) return (!a && !b) ? t_cell() : nullptr;
    if (is_cons(a) || is_cons(b)) return nullptr;
    return atoms_eq(a, b) ? t_cell() : nullptr;
}

Cell* bi_equal(LispInterpreter&, Cell* args, int) {
    return trees_equal(car(args), car(cdr(args))) ? t_cell() : nullptr;
}

Cell* bi_mapcar(LispInterpreter& interpreter, Cell* args, int) {
    Cell* function = car(args);
    if (!argcheck(interpreter, is_symbol(function))) return nullptr;
    Cell* copy = copy_tree(car(cdr(args)));
    if (!is_cons(copy)) return nullptr;
    for (Cell* node = copy; is_cons(node); node = node->cdr) {
        Cell* result = apply_symbol(interpreter, function, make_cons(node->car, nullptr), 1, false);
        node->car = copy_tree(result);
    }
    return copy;
}

}  // namespace

Cell* eval(LispInterpreter& interpreter, Cell* x) {
    if (!x) return nullptr;
    EvalFrame frame(interpreter);
    count_step(interpreter);
    if (interpreter.unwinding) return nullptr;
    switch (x->type) {
    case CellType::String:
    case CellType::Integer: return x;
    case CellType::Symbol: return symbol_value(interpreter, x);
    case CellType::Cons:
        if (nested_too_deeply(interpreter)) {
            stop_evaluation(interpreter, "lisp: Evaluation nested too deeply; the command was stopped.\n");
            return nullptr;
        }
        if (!is_symbol(x->car)) {
            lisp_message(1, "lisp: Can't evaluate\n");
            print_tree(x, 0);
            return nullptr;
        }
        {
            Cell* result = apply_symbol(interpreter, x->car, x->cdr, list_length(x->cdr), true);
            // A form stopped part-way has no value.
            return interpreter.unwinding ? nullptr : result;
        }
    case CellType::Error: break;
    }
    lisp_message(1, "lisp:: Internal error. Invalid list.\n");
    return nullptr;
}

Cell* apply(LispInterpreter& interpreter, const char* name, Cell* args, int count, bool evaluate) {
    if (interpreter.unwinding) return nullptr;
    const Symbol* symbol = interpreter.symbols().find(name);
    return call_function(interpreter, symbol ? FunctionTable::entry_of(*symbol) : nullptr, name, args, count, evaluate);
}

Cell* eval_body(LispInterpreter& interpreter, Cell* body) {
    Cell* result = nullptr;
    for (; is_cons(body); body = body->cdr) result = eval(interpreter, body->car);
    return result;
}

void stop_evaluation(LispInterpreter& interpreter, const char* message) {
    if (interpreter.unwinding) return;
    lisp_message(1, "%s", message);
    interpreter.unwinding = true;
}

Cell* call_with_string(LispInterpreter& interpreter, const char* function, const char* text) {
    NativeCall call(interpreter);
    return apply(interpreter, function, call.frame().list(text), 1, false);
}

Cell* call_with_string_and_integer(LispInterpreter& interpreter, const char* function, const char* text,
                                   std::int32_t n, TextTrace* trace) {
    NativeCall call(interpreter);
    Cell* arguments = call.frame().list(text, n);
    if (!trace) return apply(interpreter, function, arguments, 2, false);
    // Only a function defined with defun gets the text by a parameter; a
    // built-in hook takes it whole.
    int index = interpreter.functions().find(function);
    *trace = {};
    trace->text = call.frame().text();
    trace->seen = index < 0 || interpreter.functions().entry(index).kind != FunctionKind::UserFunction;
    TextTrace* outer = std::exchange(interpreter.text_trace, trace);
    Cell* result = apply(interpreter, function, arguments, 2, false);
    interpreter.text_trace = outer;
    return result;
}

bool argcheck(LispInterpreter& interpreter, bool ok, const char* text) {
    if (!ok) usage_error(interpreter, text);
    return ok;
}

Cell* usage_error(LispInterpreter& interpreter, const char* text) {
    if (!text) text = interpreter.running_usage;
    return text ? fail(text) : nullptr;
}

const BuiltinEntry kEvaluatorBuiltins[4] = {
    {"defun", FunctionKind::SpecialForm, kAnyArity, bi_defun},
    {"eq", FunctionKind::Builtin, 2, bi_eq, kRepeatable},
    {"equal", FunctionKind::Builtin, 2, bi_equal, kRepeatable},
    {"mapcar", FunctionKind::Builtin, 2, bi_mapcar, 0, "(mapcar 'funcname list)\n"},
};

}  // namespace lisp
