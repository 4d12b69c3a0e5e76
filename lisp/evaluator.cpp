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

// Nesting. The depth of the form being evaluated (1 for the outermost) is
// passed down the evaluator's own recursion; interpreter.eval_depth holds
// the depth of the form whose handler runs (0 outside any evaluation), for
// the evaluations that handler starts through eval and apply.

// Whether the native stack has grown below the floor the outermost
// evaluation set (it grows downwards). By the frame address, not a
// local's: the sanitizers may keep locals elsewhere. Out of line, as
// reading the frame address costs a function a frame pointer.
[[gnu::noinline]] bool below_stack_floor(const LispInterpreter& interpreter) {
    return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)) < interpreter.eval_stack_floor;
}

// Nesting is looked at once per this many levels, at the depths one above
// a multiple of it: far less than the room left below the floor is taken
// in between, and every deeper form is nested in one at the first depth
// past the count (a multiple of it plus one).
constexpr int kLevelsBetweenStackChecks = 16;
static_assert(kMaxEvalDepth % kLevelsBetweenStackChecks == 0);

[[gnu::always_inline]] inline bool nesting_checked_at(int depth) {
    return static_cast<unsigned>(depth) % kLevelsBetweenStackChecks == 1;
}

// True when a form at depth is nested too deeply, by count or by the
// native stack its frames take (frames differ in size between builds).
[[gnu::always_inline]] inline bool nested_too_deeply(const LispInterpreter& interpreter, int depth) {
    return nesting_checked_at(depth) && (depth > kMaxEvalDepth || below_stack_floor(interpreter));
}

[[gnu::noinline]] void ask_interrupt_source(LispInterpreter& interpreter) {
    interpreter.steps_until_interrupt_check = kStepsBetweenInterruptChecks;
    if (interpreter.interrupt_source && interpreter.interrupt_source->interrupt_requested())
        stop_evaluation(interpreter, kInterruptedMessage);
}

// Counts one step of evaluation (every cell other than nil that is
// evaluated is one) and asks the interrupt source once per
// kStepsBetweenInterruptChecks steps; the count alone stays inline.
[[gnu::always_inline]] inline void count_step(LispInterpreter& interpreter) {
    if (--interpreter.steps_until_interrupt_check > 0) [[likely]]
        return;
    ask_interrupt_source(interpreter);
}

// The value bound to a symbol, or nil with a message when there is none.
[[gnu::always_inline]] inline Cell* symbol_value(LispInterpreter& interpreter, const Cell* symbol) {
    Binding* binding = interpreter.variables().find(symbol_of(symbol));
    if (!binding) [[unlikely]] {
        lisp_message(1, "lisp:: Undefined variable: %s\n", symbol->text);
        return nullptr;
    }
    return VariableTable::value(interpreter, binding);
}

Cell* evaluate_form(LispInterpreter& interpreter, Cell* form, int depth);

// The number of a form's arguments: counted the first time, then kept in
// the form (its list never changes, see cell.h). A form needs it before
// anything else, and counting costs every form a loop whose end differs
// from form to form.
[[gnu::always_inline]] inline int argument_count(Cell* form) {
    if (form->form_length != 0) [[likely]]
        return form->form_length - 1;
    int count = list_length(form->cdr);
    if (count < 255) form->form_length = static_cast<std::uint8_t>(count + 1);
    return count;
}

// The value of x (not nil) inside an evaluation, x being at depth.
[[gnu::always_inline]] inline Cell* evaluate(LispInterpreter& interpreter, Cell* x, int depth) {
    if (x->type == CellType::Cons) return evaluate_form(interpreter, x, depth);
    count_step(interpreter);
    if (interpreter.unwinding) return nullptr;
    switch (x->type) {
    case CellType::String:
    case CellType::Integer: return x;
    case CellType::Symbol: return symbol_value(interpreter, x);
    case CellType::Cons:
    case CellType::Error: break;
    }
    lisp_message(1, "lisp:: Internal error. Invalid list.\n");
    return nullptr;
}

// The value of one argument of a call, at depth. Strings, integers and
// variables skip the rest of eval's bookkeeping (a hook's arguments are
// mostly literals and its parameters): they count their step, and nothing
// else changes for them, as the caller looks for an unwinding once all
// arguments are in.
[[gnu::always_inline]] inline Cell* evaluate_argument(LispInterpreter& interpreter, Cell* x, int depth) {
    if (!x) return nullptr;
    switch (x->type) {
    case CellType::String:
    case CellType::Integer: count_step(interpreter); return x;
    case CellType::Symbol:
        count_step(interpreter);
        return interpreter.unwinding ? nullptr : symbol_value(interpreter, x);
    case CellType::Cons: return evaluate_form(interpreter, x, depth);
    case CellType::Error: break;
    }
    return evaluate(interpreter, x, depth);
}

// How a call gets its arguments: still to be evaluated (a form's at
// depth, or from native code at interpreter.eval_depth: they and the body
// are evaluated one level deeper), or as they are (from native code, depth
// being interpreter.eval_depth).
struct CallSite {
    bool evaluate;
    int depth;
};

// Evaluates the forms of a body in order; the value of the last.
[[gnu::always_inline]] inline Cell* evaluate_body(LispInterpreter& interpreter, Cell* body, CallSite site) {
    if (!site.evaluate) return eval_body(interpreter, body);
    Cell* result = nullptr;
    for (; is_cons(body); body = body->cdr) result = body->car ? evaluate(interpreter, body->car, site.depth + 1) : nullptr;
    return result;
}

// The values of a call's arguments, in order, into values.
[[gnu::always_inline]] inline void gather_values(LispInterpreter& interpreter, Cell** values, Cell* args, int count,
                                                 CallSite site) {
    if (!site.evaluate) {
        for (int i = 0; i < count; ++i, args = cdr(args)) values[i] = car(args);
        return;
    }
#pragma GCC unroll 2
    for (int i = 0; i < count; ++i, args = args->cdr) values[i] = evaluate_argument(interpreter, args->car, site.depth + 1);
}

// Binds the parameters of lambda to the values in order (nil where values
// run out), evaluates the body and unbinds them again. The bindings made
// are noted in bound (room for count of them: a function is called with
// as many values as it has parameters).
[[gnu::always_inline]] inline Cell* run_lambda(LispInterpreter& interpreter, Cell* lambda, Cell* const* values,
                                               Binding** bound, int count, CallSite site) {
    VariableTable& variables = interpreter.variables();
    int level = ++interpreter.depth;
    Cell* parameters = car(lambda);
    int position = 0;
    int made = 0;
    for (Cell* p = parameters; is_cons(p); p = p->cdr, ++position) {
        if (!is_symbol(p->car)) {
            lisp_message(1, "%s", msg::kFuncallBadParameter.c_str());
            continue;
        }
        Binding* binding = variables.add(symbol_of(p->car), level);
        binding->value = position < count ? values[position] : nullptr;
        if (made < count) bound[made] = binding;
        ++made;
    }
    int saved_frame = variables.set_frame_level(level);
    Cell* result = evaluate_body(interpreter, cdr(lambda), site);
    // Every binding made inside the body is gone by now, and a global one
    // goes below these: each parameter's binding is the newest of its name.
    if (made <= count) [[likely]] {
        while (made > 0) variables.remove(bound[--made]);
    } else {
        for (Cell* p = parameters; is_cons(p); p = p->cdr)
            if (is_symbol(p->car)) variables.remove_newest(symbol_of(p->car));
    }
    variables.set_frame_level(saved_frame);
    --interpreter.depth;
    return result;
}

// Calls with more arguments than kFewValues keep their values on the heap.
constexpr int kFewValues = 8;

[[gnu::noinline]] Cell* call_user_function_with_many(LispInterpreter& interpreter, Cell* lambda, Cell* args,
                                                     int count, CallSite site) {
    std::vector<Cell*> values(static_cast<std::size_t>(count));
    gather_values(interpreter, values.data(), args, count, site);
    if (interpreter.unwinding) return nullptr;
    std::vector<Binding*> bound(static_cast<std::size_t>(count));
    return run_lambda(interpreter, lambda, values.data(), bound.data(), count, site);
}

template <int kCount>
[[gnu::always_inline]] inline Cell* call_user_function_exactly(LispInterpreter& interpreter, Cell* lambda, Cell* args,
                                                               CallSite site) {
    Cell* values[kCount];
    gather_values(interpreter, values, args, kCount, site);
    // Arguments cut short by an unwinding are not a call.
    if (interpreter.unwinding) return nullptr;
    Binding* bound[kCount] = {};
    return run_lambda(interpreter, lambda, values, bound, kCount, site);
}

[[gnu::always_inline]] inline Cell* call_user_function(LispInterpreter& interpreter, Cell* lambda, Cell* args,
                                                       int count, CallSite site) {
    // The usual counts are known at compile time, and their loops unrolled.
    switch (count) {
    case 1: return call_user_function_exactly<1>(interpreter, lambda, args, site);
    case 2: return call_user_function_exactly<2>(interpreter, lambda, args, site);
    default: break;
    }
    if (count > kFewValues) return call_user_function_with_many(interpreter, lambda, args, count, site);
    Cell* values[kFewValues];
    gather_values(interpreter, values, args, count, site);
    if (interpreter.unwinding) return nullptr;
    Binding* bound[kFewValues] = {};
    return run_lambda(interpreter, lambda, values, bound, count, site);
}

// The evaluated arguments of one call at depth linked into a list in cells
// (count of them), for a handler that only borrows its list: it lives as
// long as the call.
[[gnu::always_inline]] inline Cell* link_arguments(LispInterpreter& interpreter, Cell* cells, Cell* args, int count,
                                                   int depth) {
#pragma GCC unroll 3
    for (int i = 0; i < count; ++i, args = args->cdr) {
        Cell& node = cells[i];
        node.type = CellType::Cons;
        node.mark = 1;
        node.form_length = 0;
        node.car = evaluate_argument(interpreter, args->car, depth + 1);
        node.cdr = &cells[i + 1];
    }
    if (count == 0) return nullptr;
    cells[count - 1].cdr = nullptr;
    return cells;
}

// What a call of a built-in needs of its entry, taken before its arguments
// are evaluated (they may define the name anew).
struct Callee {
    Handler handler;
    unsigned traits;
    const char* usage;
};

// The handler's answer. While it runs, its row's usage text is the one a
// failed argument check reports, and the evaluations it starts are nested
// in its call at depth.
[[gnu::always_inline]] inline Cell* run_handler(LispInterpreter& interpreter, const Callee& callee, Cell* args,
                                                int count, int depth) {
    const char* outer_usage = std::exchange(interpreter.running_usage, callee.usage);
    int outer_depth = std::exchange(interpreter.eval_depth, depth);
    Cell* answer = callee.handler(interpreter, args, count);
    interpreter.eval_depth = outer_depth;
    interpreter.running_usage = outer_usage;
    return answer;
}

// The handler's answer to the evaluated arguments, noting where the traced
// text went among them.
[[gnu::noinline]] Cell* traced_call(LispInterpreter& interpreter, const Callee& callee, Cell* values, int count,
                                    int depth) {
    TextTrace& trace = *interpreter.text_trace;
    bool tested = false;
    int position = 0;
    for (Cell* value = values; is_cons(value); value = value->cdr, ++position) {
        if (value->car != trace.text) continue;
        if (position == 0 && (callee.traits & kTestsEndings)) tested = true;
        else trace.seen = true;
    }
    Cell* answer = run_handler(interpreter, callee, values, count, depth);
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

[[gnu::always_inline]] inline Cell* call_handler(LispInterpreter& interpreter, const Callee& callee, Cell* values,
                                                 int count, int depth) {
    if (interpreter.text_trace) [[unlikely]]
        return traced_call(interpreter, callee, values, count, depth);
    return run_handler(interpreter, callee, values, count, depth);
}

// The evaluated arguments in a fresh list of pool cells, for a handler
// that may keep it.
[[gnu::noinline]] Cell* call_with_fresh_list(LispInterpreter& interpreter, const Callee& callee, Cell* args,
                                             int count, int depth) {
    ListBuilder values(interpreter);
    for (int i = 0; i < count; ++i, args = args->cdr) {
        Cell* value = evaluate_argument(interpreter, args->car, depth + 1);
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
    return call_handler(interpreter, callee, values.list(), count, depth);
}

// Room for the longest lists calls usually have (a suffix test with a
// dozen suffixes); the cells are not cleared: each one is written.
constexpr int kManyArguments = 16;

[[gnu::noinline]] Cell* call_borrowing_many(LispInterpreter& interpreter, const Callee& callee, Cell* args,
                                            int count, int depth) {
    std::array<Cell, kManyArguments> cells;
    std::vector<Cell> more;
    Cell* room = cells.data();
    if (count > kManyArguments) {
        more.resize(static_cast<std::size_t>(count));
        room = more.data();
    }
    Cell* values = link_arguments(interpreter, room, args, count, depth);
    if (interpreter.unwinding) return nullptr;
    return call_handler(interpreter, callee, values, count, depth);
}

// The usual calls have few arguments (up to three): their list stays in
// the frame of the form's evaluation, linked without a loop as their
// number (kCount) is known.
template <int kCount>
[[gnu::always_inline]] inline Cell* call_borrowing_exactly(LispInterpreter& interpreter, const Callee& callee,
                                                           Cell* args, int depth) {
    Cell cells[kCount];
    Cell* values = link_arguments(interpreter, cells, args, kCount, depth);
    if (interpreter.unwinding) return nullptr;
    return call_handler(interpreter, callee, values, kCount, depth);
}

[[gnu::always_inline]] inline Cell* call_borrowing(LispInterpreter& interpreter, const Callee& callee, Cell* args,
                                                   int count, int depth) {
    switch (count) {
    case 0: return interpreter.unwinding ? nullptr : call_handler(interpreter, callee, nullptr, 0, depth);
    case 1: return call_borrowing_exactly<1>(interpreter, callee, args, depth);
    case 2: return call_borrowing_exactly<2>(interpreter, callee, args, depth);
    case 3: return call_borrowing_exactly<3>(interpreter, callee, args, depth);
    default: break;
    }
    return call_borrowing_many(interpreter, callee, args, count, depth);
}

[[gnu::always_inline]] inline Cell* call_builtin(LispInterpreter& interpreter, const Callee& callee, Cell* args,
                                                 int count, CallSite site) {
    if (!site.evaluate) return run_handler(interpreter, callee, args, count, site.depth);
    if (!(callee.traits & kBorrowsArguments)) return call_with_fresh_list(interpreter, callee, args, count, site.depth);
    return call_borrowing(interpreter, callee, args, count, site.depth);
}

// Calls the function of entry, named name.
[[gnu::always_inline]] inline Cell* call_function(LispInterpreter& interpreter, const FunctionEntry* found,
                                                  const char* name, Cell* args, int count, CallSite site) {
    if (!found) {
        lisp_message(1, "lisp: Undefined function: %s\n", name);
        return nullptr;
    }
    const FunctionEntry& entry = *found;
    if (entry.arity != kAnyArity && count != entry.arity) {
        lisp_message(1, "lisp: Unmatch number of parameters (%s ...)\n", name);
        return nullptr;
    }
    if (entry.kind == FunctionKind::UserFunction) return call_user_function(interpreter, entry.lambda, args, count, site);
    // A user function's own calls answer for it.
    if (!(entry.traits & kRepeatable)) note_world_change();
    const Callee& callee{entry.handler, entry.traits, entry.usage};
    if (entry.kind == FunctionKind::SpecialForm) return run_handler(interpreter, callee, args, count, site.depth);
    return call_builtin(interpreter, callee, args, count, site);
}

// Calls the function named by a symbol with the values in args, from a
// handler.
[[gnu::always_inline]] inline Cell* apply_symbol(LispInterpreter& interpreter, const Cell* function, Cell* args,
                                                 int count) {
    if (interpreter.unwinding) return nullptr;
    return call_function(interpreter, FunctionTable::entry_of(symbol_of(function)), function->text, args, count,
                         {false, interpreter.eval_depth});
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
    Cell* copy = copy_tree(interpreter, car(cdr(args)));
    if (!is_cons(copy)) return nullptr;
    for (Cell* node = copy; is_cons(node); node = node->cdr) {
        Cell* result = apply_symbol(interpreter, function, make_cons(interpreter, node->car, nullptr), 1);
        node->car = copy_tree(interpreter, result);
    }
    return copy;
}

// The calls of a form at depth, one kind of function each; the value of
// a form stopped part-way is nil.
[[gnu::noinline]] Cell* evaluate_lambda_call(LispInterpreter& interpreter, const FunctionEntry& entry, Cell* args,
                                             int count, int depth) {
    Cell* result = call_user_function(interpreter, entry.lambda, args, count, {true, depth});
    return interpreter.unwinding ? nullptr : result;
}

[[gnu::noinline]] Cell* evaluate_special_call(LispInterpreter& interpreter, const FunctionEntry& entry, Cell* args,
                                              int count, int depth) {
    if (!(entry.traits & kRepeatable)) note_world_change();
    Cell* result = run_handler(interpreter, {entry.handler, entry.traits, entry.usage}, args, count, depth);
    return interpreter.unwinding ? nullptr : result;
}

[[gnu::noinline]] Cell* evaluate_builtin_call(LispInterpreter& interpreter, const FunctionEntry& entry, Cell* args,
                                              int count, int depth) {
    if (!(entry.traits & kRepeatable)) note_world_change();
    Cell* result = call_builtin(interpreter, {entry.handler, entry.traits, entry.usage}, args, count, {true, depth});
    return interpreter.unwinding ? nullptr : result;
}

[[gnu::noinline]] Cell* report_cannot_evaluate(Cell* form) {
    lisp_message(1, "lisp: Can't evaluate\n");
    print_tree(form, 0);
    return nullptr;
}

[[gnu::noinline]] Cell* report_undefined_function(const Cell* head) {
    lisp_message(1, "lisp: Undefined function: %s\n", head->text);
    return nullptr;
}

[[gnu::noinline]] Cell* report_argument_count(const Cell* head) {
    lisp_message(1, "lisp: Unmatch number of parameters (%s ...)\n", head->text);
    return nullptr;
}

// The call a form at depth makes to entry, the function its head names:
// each path ends in a call that is the last thing done, so the common one
// costs no frame.
[[gnu::always_inline]] inline Cell* call_named(LispInterpreter& interpreter, Cell* form, const FunctionEntry* entry,
                                               int depth) {
    if (!entry) [[unlikely]]
        return report_undefined_function(form->car);
    int count = argument_count(form);
    if (entry->arity != kAnyArity && count != entry->arity) [[unlikely]]
        return report_argument_count(form->car);
    switch (entry->kind) {
    case FunctionKind::UserFunction: return evaluate_lambda_call(interpreter, *entry, form->cdr, count, depth);
    case FunctionKind::SpecialForm: return evaluate_special_call(interpreter, *entry, form->cdr, count, depth);
    case FunctionKind::Builtin: break;
    }
    return evaluate_builtin_call(interpreter, *entry, form->cdr, count, depth);
}

// The call a form at depth makes, its checks done.
[[gnu::always_inline]] inline Cell* dispatch_form(LispInterpreter& interpreter, Cell* form, int depth) {
    Cell* head = form->car;
    if (!is_symbol(head)) [[unlikely]]
        return report_cannot_evaluate(form);
    return call_named(interpreter, form, FunctionTable::entry_of(*head->symbol), depth);
}

// A form whose steps call for asking the interrupt source, or whose depth
// for a look at the native stack.
[[gnu::noinline]] Cell* evaluate_form_checked(LispInterpreter& interpreter, Cell* form, int depth) {
    if (interpreter.steps_until_interrupt_check <= 0) ask_interrupt_source(interpreter);
    if (interpreter.unwinding) return nullptr;
    if (nested_too_deeply(interpreter, depth)) {
        stop_evaluation(interpreter, "lisp: Evaluation nested too deeply; the command was stopped.\n");
        return nullptr;
    }
    return dispatch_form(interpreter, form, depth);
}

// The value of a form (a list) at depth: the call of the function its
// first element names. The form counts as one step.
[[gnu::noinline]] Cell* evaluate_form(LispInterpreter& interpreter, Cell* form, int depth) {
    if (--interpreter.steps_until_interrupt_check <= 0 || interpreter.unwinding || nesting_checked_at(depth)) [[unlikely]]
        return evaluate_form_checked(interpreter, form, depth);
    return dispatch_form(interpreter, form, depth);
}

// The outermost evaluation clears a pending unwind, on entry and on exit,
// and sets the floor of the native stack the nested ones may use (from
// its frame at base).
void begin_outermost(LispInterpreter& interpreter, const void* base) {
    interpreter.unwinding = false;
    auto here = reinterpret_cast<std::uintptr_t>(base);
    auto limit = static_cast<std::uintptr_t>(interpreter.eval_stack_limit);
    interpreter.eval_stack_floor = here > limit ? here - limit : 0;
}

[[gnu::noinline]] Cell* evaluate_outermost(LispInterpreter& interpreter, Cell* x) {
    begin_outermost(interpreter, __builtin_frame_address(0));
    Cell* result = evaluate(interpreter, x, 1);
    interpreter.unwinding = false;
    return result;
}

// A call whose arguments are still to be evaluated, made from native code
// outside any evaluation: the call is one outermost evaluation, whose
// arguments and body are at depth 1.
[[gnu::noinline]] Cell* apply_outermost(LispInterpreter& interpreter, const FunctionEntry* entry, const char* name,
                                        Cell* args, int count) {
    begin_outermost(interpreter, __builtin_frame_address(0));
    Cell* result = call_function(interpreter, entry, name, args, count, {true, 0});
    interpreter.unwinding = false;
    return result;
}

// The list's elements followed by nils up to count, in a fresh list (nil
// when the pool has no room for it).
Cell* padded(LispInterpreter& interpreter, Cell* list, int count) {
    ListBuilder elements(interpreter);
    for (int i = 0; i < count; ++i, list = cdr(list)) elements.append(car(list));
    return elements.failed() ? nullptr : elements.list();
}

}  // namespace

Cell* eval(LispInterpreter& interpreter, Cell* x) {
    if (!x) return nullptr;
    if (interpreter.eval_depth == 0) [[unlikely]]
        return evaluate_outermost(interpreter, x);
    return evaluate(interpreter, x, interpreter.eval_depth + 1);
}

Cell* apply(LispInterpreter& interpreter, const char* name, Cell* args, int count, bool evaluate) {
    if (interpreter.unwinding) return nullptr;
    const Symbol* symbol = interpreter.symbols().find(name);
    const FunctionEntry* entry = symbol ? FunctionTable::entry_of(*symbol) : nullptr;
    // Arguments to evaluate are walked as a form's, unchecked: a list from
    // native code shorter than count gets the nils it stands for.
    if (evaluate && list_length(args) < count && !(args = padded(interpreter, args, count))) {
        lisp_message(1, "lisp:: Memory exhasted.\n");
        return nullptr;
    }
    if (!evaluate) return call_function(interpreter, entry, name, args, count, {false, interpreter.eval_depth});
    if (interpreter.eval_depth == 0) return apply_outermost(interpreter, entry, name, args, count);
    return call_function(interpreter, entry, name, args, count, {true, interpreter.eval_depth});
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
