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
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lisp/cell.h"
#include "lisp/name_cache.h"

namespace lisp {

enum class VariableKind : int { Constant = 1, Value = 2 };

struct ConstantEntry {
    const char* name;  // code page 932
    std::int32_t value;
};

struct NameSlot;

struct Binding {
    NameSlot* slot;
    int level;
    VariableKind kind;
    std::int32_t constant;  // Constant
    Cell* value;            // Value
};

struct NameSlot {
    std::string name;
    std::vector<Binding*> bindings;  // level order, newest last
};

class VariableTable {
public:
    explicit VariableTable(std::span<const ConstantEntry> constants);
    ~VariableTable();
    VariableTable(const VariableTable&) = delete;
    VariableTable& operator=(const VariableTable&) = delete;

    Binding* find(std::string_view name) const;
    // The same for a symbol's text; remembers where the name was found.
    // Inline, as every variable reference asks.
    Binding* find(const char* name) const {
        NameSlot* slot = cached_slot(name);
        return slot ? visible(*slot) : nullptr;
    }
    Binding* add(std::string_view name, int level);
    Binding* add(const char* name, int level);
    void remove(Binding* binding);

    // Constant: a fresh integer of its value; Value: the stored cell.
    static Cell* value(const Binding* binding);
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
        for (const auto& [name, slot] : slots_)
            for (const Binding* b : slot->bindings)
                if (b->kind == VariableKind::Value && b->value) fn(b->value);
    }

private:
    NameSlot* slot_for(std::string_view name);
    Binding* new_binding();
    Binding* visible(const NameSlot& slot) const;
    // The slot of a symbol's text through the cache; null when there is none.
    NameSlot* cached_slot(const char* name) const {
        NameSlot* slot = nullptr;
        if (name_cache_.find(name, [](const NameSlot* s) { return s->name.c_str(); }, slot)) return slot;
        return look_up_slot(name);
    }
    NameSlot* look_up_slot(const char* name) const;
    // A new value binding of the slot's name at level, in level order.
    Binding* insert(NameSlot* slot, int level);

    // Slots are never removed, so the remembered pointers stay valid.
    NameCache<NameSlot*> name_cache_;

    std::unordered_map<std::string_view, std::unique_ptr<NameSlot>> slots_;  // keys view into NameSlot::name
    std::vector<std::unique_ptr<Binding[]>> binding_blocks_;
    std::vector<Binding*> free_bindings_;
    int frame_level_ = 0;
};

}  // namespace lisp
