// The function table: the built-in rows followed by every function defined
// with defun. A name's entry is found through its interned symbol. Entry
// indices never change.
#pragma once

#include <deque>
#include <span>

#include "lisp/builtin.h"
#include "lisp/symbol.h"
#include "lisp/limalloc.h"

namespace lisp {

struct FunctionEntry {
    const char* name;  // static for built-ins, a registered copy for user functions
    FunctionKind kind;
    int arity;
    Handler handler;              // built-ins
    Cell* lambda;                 // user functions: (parameters . body)
    unsigned traits = 0;          // built-ins: BuiltinTrait bits
    const char* usage = nullptr;  // built-ins: the row's usage text
};

class FunctionTable {
public:
    // texts: where the names of user functions are copied.
    FunctionTable(SymbolTable& symbols, LimallocRegistry& texts, std::span<const BuiltinEntry> registry);

    int find(const Symbol* symbol) const { return symbol ? symbol->function : -1; }
    // The entry of a symbol's name; null for none. Entries never move.
    static const FunctionEntry* entry_of(const Symbol& symbol) { return symbol.entry; }
    int find(const char* name) const { return find(symbols_.find(name)); }
    // Index of the entry of that name, added as an empty user function when
    // there is none; -1 when memory is exhausted.
    int add(Symbol& symbol);
    void set_user_function(int index, Cell* lambda, int arity);

    const FunctionEntry& entry(int index) const { return entries_[static_cast<std::size_t>(index)]; }
    int count() const { return static_cast<int>(entries_.size()); }

    template <typename Fn>
    void for_each_lambda(Fn fn) const {
        for (const FunctionEntry& e : entries_)
            if (e.kind == FunctionKind::UserFunction && e.lambda) fn(e.lambda);
    }

private:
    SymbolTable& symbols_;
    LimallocRegistry& texts_;
    std::deque<FunctionEntry> entries_;  // never moved, so symbols point at them
};

}  // namespace lisp
