#include "lisp/collector.h"

#include "lisp/interpreter.h"
#include "lisp/message.h"

namespace lisp {

namespace {

void mark_roots(LispInterpreter& interpreter) {
    for (RootSource* source : interpreter.root_sources()) source->mark_roots();
    mark_tree(interpreter.current_expression, 1);
    interpreter.variables().for_each_value([](Cell* value) { mark_tree(value, 1); });
    interpreter.functions().for_each_lambda([](Cell* lambda) { mark_tree(lambda, 1); });
}

}  // namespace

void check_garbage(LispInterpreter& interpreter) {
    ChipAlloc& pool = interpreter.pool();
    if (pool.collect_pending) {
        pool.collect_pending = false;
        collect_garbage(interpreter);
        return;
    }
    for (const auto& chunk : pool.chunks()) {
        if (chunk->used * 10 >= chunk->capacity * 9 && chunk->used < chunk->capacity) {
            pool.collect_pending = true;
            return;
        }
    }
}

void collect_garbage(LispInterpreter& interpreter) {
    lisp_message(1, "Garbage collecting ...");
    ChipAlloc& pool = interpreter.pool();
    pool.for_each_in_use([](Cell* cell) { cell->mark = 0; });
    mark_roots(interpreter);
    pool.for_each_in_use([](Cell* cell) {
        if (cell->mark == 1) return;
        if (cell->type == CellType::Cons) cell->car = cell->cdr = nullptr;
        release_tree(cell, true);
    });
    lisp_message(1, "done.\n");
}

}  // namespace lisp
