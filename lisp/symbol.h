// Interned symbols: one record per name for the life of the interpreter.
// A symbol cell points at the record of its name, and the record holds the
// name's variable bindings and its function-table entry, so evaluating a
// symbol or calling a function needs no lookup by name.
//
// Invariants:
// - A record never moves and is never freed before the interpreter ends.
// - A symbol cell keeps its own text (counted in the text registry as a
//   text of its own); the record's name is the table's.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lisp/cell.h"

namespace lisp {

struct Binding;
struct FunctionEntry;

// What evaluation reads of a symbol comes first, in the record's first
// cache line.
struct Symbol {
    // The bindings of the name, linked from the newest through
    // Binding::older in level order (see variable_table.h); null for none.
    Binding* newest = nullptr;
    FunctionEntry* entry = nullptr;  // the function-table entry, null for none
    Binding* oldest = nullptr;
    int function = -1;  // that entry's index, -1 for none
    std::string name;
};

class SymbolTable {
public:
    SymbolTable() { symbols_.reserve(1024); }
    SymbolTable(const SymbolTable&) = delete;
    SymbolTable& operator=(const SymbolTable&) = delete;

    // The record of name, made when there is none.
    Symbol* intern(std::string_view name);
    // The record of name, or null when the name was never interned.
    Symbol* find(std::string_view name) const;

    template <typename Fn>
    void for_each(Fn fn) const {
        for (const auto& [name, symbol] : symbols_) fn(*symbol);
    }

private:
    std::unordered_map<std::string_view, std::unique_ptr<Symbol>> symbols_;  // keys view into Symbol::name
};

// The record of a symbol cell's name.
[[gnu::always_inline]] inline Symbol& symbol_of(const Cell* symbol) { return *symbol->symbol; }

}  // namespace lisp
