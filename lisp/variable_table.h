// The variable table: every binding of every name, the built-in constants
// included.
//
// The bindings of one name are kept in level order (0 = global, n = made by
// the binding construct running at depth n); bindings of equal level stay in
// the order they were made, so the last one is the newest. Lookups apply the
// visibility rule: the newest binding is used unless it belongs to a
// construct outside the innermost user-function call (its level is at least
// 1 and below frame_level), in which case only the global is visible.
//
// A Binding pointer stays valid until that binding is removed, whatever is
// added or removed meanwhile, so an assignment always reaches the binding
// that was found for its name.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "lisp/cell.h"
#include "lisp/limalloc.h"
#include "lisp/symbol.h"

namespace lisp {

enum class VariableKind : int { Constant = 1, Value = 2 };

struct ConstantEntry {
    const char* name;  // code page 932
    std::int32_t value;
};

struct Binding {
    Symbol* symbol;
    int level;
    VariableKind kind;
    std::int32_t constant;  // Constant
    Cell* value;            // Value
};

class VariableTable {
public:
    VariableTable(SymbolTable& symbols, std::span<const ConstantEntry> constants);
    ~VariableTable();
    VariableTable(const VariableTable&) = delete;
    VariableTable& operator=(const VariableTable&) = delete;

    Binding* find(std::string_view name) const;
    // Inline, as every variable reference asks.
    Binding* find(const Symbol& symbol) const { return visible(symbol); }
    Binding* add(std::string_view name, int level) { return insert(*symbols_.intern(name), level); }
    // Inline: every call of a user function adds and removes its parameters.
    Binding* add(Symbol& symbol, int level) {
        std::vector<Binding*>& run = symbol.bindings;
        if (free_bindings_.empty() || (!run.empty() && run.back()->level > level)) return insert(symbol, level);
        Binding* b = free_bindings_.back();
        free_bindings_.pop_back();
        *b = {&symbol, level, VariableKind::Value, 0, nullptr};
        run.push_back(b);
        limalloc_account(+1);  // the name copy a table entry owns
        return b;
    }
    void remove(Binding* binding) {
        std::vector<Binding*>& run = binding->symbol->bindings;
        if (run.empty() || run.back() != binding) return remove_inside(binding);
        run.pop_back();
        limalloc_account(-1);
        free_bindings_.push_back(binding);
    }

    // Constant: a fresh integer of its value; Value: the stored cell.
    static Cell* value(const Binding* binding) {
        return binding->kind == VariableKind::Constant ? make_integer(binding->constant) : binding->value;
    }
    // Stores into a Value binding; a Constant reports the assignment and
    // keeps its value.
    static void set(Binding* binding, Cell* value);

    int frame_level() const { return frame_level_; }
    int set_frame_level(int level) {
        int previous = frame_level_;
        frame_level_ = level;
        return previous;
    }

    template <typename Fn>
    void for_each_value(Fn fn) const {
        symbols_.for_each([&fn](const Symbol& symbol) {
            for (const Binding* b : symbol.bindings)
                if (b->kind == VariableKind::Value && b->value) fn(b->value);
        });
    }

private:
    Binding* new_binding();
    // The binding of a name that the visibility rule lets the current code see.
    Binding* visible(const Symbol& symbol) const {
        const std::vector<Binding*>& run = symbol.bindings;
        if (run.empty()) return nullptr;
        Binding* newest = run.back();
        if (frame_level_ <= 1) return newest;
        if (newest->level >= 1 && newest->level < frame_level_) return run.front()->level == 0 ? run.front() : nullptr;
        return newest;
    }
    // A new value binding of the symbol's name at level, in level order.
    Binding* insert(Symbol& symbol, int level);
    void remove_inside(Binding* binding);

    SymbolTable& symbols_;
    std::vector<std::unique_ptr<Binding[]>> binding_blocks_;
    std::vector<Binding*> free_bindings_;
    int frame_level_ = 0;
};

}  // namespace lisp
