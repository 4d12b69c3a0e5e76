#include "lisp/collector.h"

#include "lisp/interpreter.h"
#include "lisp/message.h"
#include "util/clock.h"

namespace lisp {

namespace {

// A quiet collection that takes at least this long is noted all the same.
constexpr std::int32_t kLongCollectionMs = 200;

void mark_roots(LispInterpreter& interpreter) {
    for (RootSource* source : interpreter.root_sources()) source->mark_roots();
    mark_tree(interpreter.current_expression, 1);
    interpreter.variables().for_each_value([](Cell* value) { mark_tree(value, 1); });
    interpreter.functions().for_each_lambda([](Cell* lambda) { mark_tree(lambda, 1); });
}

// Without noted, the collection says nothing unless it took long, and then
// on a row of its own.
void collect(LispInterpreter& interpreter, bool noted) {
    std::int32_t started = util::clock_ms();
    if (noted) lisp_message(1, "Garbage collecting ...");
    ChipAlloc& pool = interpreter.pool();
    pool.for_each_in_use([](Cell* cell) { cell->mark = 0; });
    mark_roots(interpreter);
    pool.for_each_in_use([&interpreter](Cell* cell) {
        if (cell->mark == 1) return;
        if (cell->type == CellType::Cons) cell->car = cell->cdr = nullptr;
        release_tree(interpreter, cell, true);
    });
    if (noted) lisp_message(1, "done.\n");
    else if (util::clock_ms() - started >= kLongCollectionMs) lisp_message(1, "\nGarbage collecting ...done.");
}

}  // namespace

// A collection (gc) asked for is always noted; one that is merely due is
// quiet while the interpreter says so (between commands on the screen).
void check_garbage(LispInterpreter& interpreter) {
    ChipAlloc& pool = interpreter.pool();
    if (pool.collect_pending) {
        bool requested = pool.collect_requested;
        pool.collect_pending = pool.collect_requested = false;
        collect(interpreter, requested || !interpreter.quiet_collections);
        return;
    }
    for (const auto& chunk : pool.chunks()) {
        if (chunk->used * 10 >= chunk->capacity * 9 && chunk->used < chunk->capacity) {
            pool.collect_pending = true;
            return;
        }
    }
}

void collect_garbage(LispInterpreter& interpreter) { collect(interpreter, !interpreter.quiet_collections); }

}  // namespace lisp
