/*
 * Looks up names and makes a record on first use, so equal names share one Symbol.
 */
#include "lisp/symbol.h"

namespace lisp {

Symbol* SymbolTable::intern(std::string_view name) {
    auto it = symbols_.find(name);
    if (it != symbols_.end()) return it->second.get();
    auto symbol = std::make_unique<Symbol>();
    symbol->name = name;
    Symbol* raw = symbol.get();
    // The key views the record's own name, as the caller's text may not outlive the call.
    symbols_.emplace(raw->name, std::move(symbol));
    return raw;
}

Symbol* SymbolTable::find(std::string_view name) const {
    auto it = symbols_.find(name);
    return it == symbols_.end() ? nullptr : it->second.get();
}

}  // namespace lisp
