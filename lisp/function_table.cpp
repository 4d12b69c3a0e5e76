/*
 * Fills the function table from the built-in rows, then adds or redefines entries by name, leaving
 * an index and an entry pointer in the symbol.
 */
#include "lisp/function_table.h"

namespace lisp {

FunctionTable::FunctionTable(SymbolTable& symbols, LimallocRegistry& texts, std::span<const BuiltinEntry> registry)
    : symbols_(symbols), texts_(texts) {
    for (const BuiltinEntry& row : registry) {
        Symbol* symbol = symbols_.intern(row.name);
        if (symbol->function >= 0) continue;  // the first row of a name serves
        // Read before the push, the count equals the new entry's index: 0 for the first row.
        symbol->function = count();
        entries_.push_back({row.name, row.kind, row.arity, row.handler, nullptr, row.traits, row.usage});
        symbol->entry = &entries_.back();
    }
}

int FunctionTable::add(Symbol& symbol) {
    if (symbol.function >= 0) return symbol.function;
    char* copy = texts_.limalloc_copy(symbol.name.data(), symbol.name.size());
    // Symbol and table are still untouched here, so a later add can retry.
    if (!copy) return -1;
    symbol.function = count();
    entries_.push_back({copy, FunctionKind::UserFunction, kAnyArity, nullptr, nullptr, 0, nullptr});
    symbol.entry = &entries_.back();
    return symbol.function;
}

// Callers must rule out add's -1 first. Overwriting in place keeps the symbol's pointer valid,
// even when a built-in becomes a user function.
void FunctionTable::set_user_function(int index, Cell* lambda, int arity) {
    FunctionEntry& e = entries_[static_cast<std::size_t>(index)];
    e.kind = FunctionKind::UserFunction;
    e.lambda = lambda;
    e.arity = arity;
    e.handler = nullptr;
    e.traits = 0;
    e.usage = nullptr;
}

}  // namespace lisp
