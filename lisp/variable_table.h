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
#include "lisp/symbol.h"
#include "lisp/limalloc.h"

namespace lisp {

enum class VariableKind : int { Constant = 1, Value = 2 };

struct ConstantEntry {
    const char* name;  // code page 932
    std::int32_t value;
};

struct Binding {
    Symbol* symbol;
    Binding* older;  // the next older binding of the name; on the free list, the next free one
    int level;
    VariableKind kind;
    std::int32_t constant;  // Constant
    Cell* value;            // Value
};

class VariableTable {
public:
    // texts: where the bindings are counted (see limalloc.h).
    VariableTable(SymbolTable& symbols, LimallocRegistry& texts, std::span<const ConstantEntry> constants);
    ~VariableTable();
    VariableTable(const VariableTable&) = delete;
    VariableTable& operator=(const VariableTable&) = delete;

    Binding* find(std::string_view name) const;
    // Inline, as every variable reference asks.
    [[gnu::always_inline]] Binding* find(const Symbol& symbol) const {
        Binding* newest = symbol.newest;
        if (newest && hidden(*newest)) [[unlikely]]
            return global(symbol);
        return newest;
    }
    Binding* add(std::string_view name, int level) { return insert(*symbols_.intern(name), level); }
    // Inline: every call of a user function adds and removes its parameters.
    Binding* add(Symbol& symbol, int level) {
        Binding* newest = symbol.newest;
        if (!free_ || (newest && newest->level > level)) return insert(symbol, level);
        Binding* b = free_;
        free_ = b->older;
        *b = {&symbol, newest, level, VariableKind::Value, 0, nullptr};
        if (!newest) symbol.oldest = b;
        symbol.newest = b;
        texts_.limalloc_account(+1);  // the name copy a table entry owns
        return b;
    }
    // Removes the newest binding of the symbol's name (a construct's own
    // when it ends).
    void remove_newest(Symbol& symbol) {
        if (symbol.newest) remove(symbol.newest);
    }
    void remove(Binding* binding) {
        Symbol& symbol = *binding->symbol;
        if (symbol.newest != binding) return remove_inside(binding);
        symbol.newest = binding->older;
        if (!symbol.newest) symbol.oldest = nullptr;
        release(binding);
    }

    // Constant: a fresh integer of its value; Value: the stored cell.
    static Cell* value(LispInterpreter& interpreter, const Binding* binding) {
        return binding->kind == VariableKind::Constant ? make_integer(interpreter, binding->constant) : binding->value;
    }
    // Stores into a Value binding; a Constant reports the assignment and
    // keeps its value.
    static void set(LispInterpreter& interpreter, Binding* binding, Cell* value);

    int frame_level() const { return frame_level_; }
    int set_frame_level(int level) {
        int previous = frame_level_;
        frame_level_ = level;
        hiding_below_ = level > 1 ? level : 1;
        return previous;
    }

    template <typename Fn>
    void for_each_value(Fn fn) const {
        symbols_.for_each([&fn](const Symbol& symbol) {
            for (const Binding* b = symbol.newest; b; b = b->older)
                if (b->kind == VariableKind::Value && b->value) fn(b->value);
        });
    }

private:
    // Whether the visibility rule hides the binding: it belongs to a
    // construct outside the innermost user-function call (its level is at
    // least 1 and below frame_level_; never while frame_level_ <= 1). One
    // unsigned comparison covers both bounds.
    bool hidden(const Binding& binding) const {
        return static_cast<unsigned>(binding.level - 1) < static_cast<unsigned>(hiding_below_ - 1);
    }
    // The binding a name has where its newest one is hidden: the global
    // one, if any.
    static Binding* global(const Symbol& symbol) { return symbol.oldest->level == 0 ? symbol.oldest : nullptr; }
    // A new value binding of the symbol's name at level, in level order.
    Binding* insert(Symbol& symbol, int level);
    void remove_inside(Binding* binding);
    void release(Binding* binding) {
        binding->older = free_;
        free_ = binding;
        texts_.limalloc_account(-1);
    }
    Binding* new_binding();

    SymbolTable& symbols_;
    LimallocRegistry& texts_;
    std::vector<std::unique_ptr<Binding[]>> binding_blocks_;
    Binding* free_ = nullptr;  // linked through Binding::older
    int frame_level_ = 0;
    int hiding_below_ = 1;  // frame_level_, at least 1
};

}  // namespace lisp
