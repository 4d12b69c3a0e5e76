#include "lisp/variable_table.h"

#include <algorithm>

#include "lisp/hook_arguments.h"
#include "lisp/limalloc.h"
#include "lisp/message.h"
#include "lisp/messages.h"

namespace lisp {

namespace {
constexpr std::size_t kBindingBlock = 256;
}

VariableTable::VariableTable(std::span<const ConstantEntry> constants) {
    // Room for the constants and the globals of an init file, without a
    // rehash on the way.
    slots_.reserve(constants.size() + 512);
    for (const ConstantEntry& row : constants) {
        Binding* b = new_binding();
        *b = {slot_for(row.name), 0, VariableKind::Constant, row.value, nullptr};
        b->slot->bindings.push_back(b);
    }
}

VariableTable::~VariableTable() = default;

NameSlot* VariableTable::slot_for(std::string_view name) {
    auto it = slots_.find(name);
    if (it != slots_.end()) return it->second.get();
    auto slot = std::make_unique<NameSlot>();
    slot->name = name;
    NameSlot* raw = slot.get();
    slots_.emplace(raw->name, std::move(slot));
    return raw;
}

Binding* VariableTable::new_binding() {
    if (free_bindings_.empty()) {
        binding_blocks_.push_back(std::make_unique<Binding[]>(kBindingBlock));
        for (std::size_t i = kBindingBlock; i-- > 0;) free_bindings_.push_back(&binding_blocks_.back()[i]);
    }
    Binding* b = free_bindings_.back();
    free_bindings_.pop_back();
    return b;
}

Binding* VariableTable::find(std::string_view name) const {
    auto it = slots_.find(name);
    if (it == slots_.end()) return nullptr;
    return visible(*it->second);
}

NameSlot* VariableTable::look_up_slot(const char* name) const {
    auto it = slots_.find(std::string_view(name));
    if (it == slots_.end()) return nullptr;
    name_cache_.remember(name, it->second.get());
    return it->second.get();
}

// The binding of a name that the visibility rule lets the current code see.
Binding* VariableTable::visible(const NameSlot& slot) const {
    if (slot.bindings.empty()) return nullptr;
    const std::vector<Binding*>& run = slot.bindings;
    Binding* newest = run.back();
    if (frame_level_ <= 1) return newest;
    if (newest->level >= 1 && newest->level < frame_level_) return run.front()->level == 0 ? run.front() : nullptr;
    return newest;
}

Binding* VariableTable::add(std::string_view name, int level) { return insert(slot_for(name), level); }

Binding* VariableTable::add(const char* name, int level) {
    NameSlot* slot = cached_slot(name);
    return slot ? insert(slot, level) : add(std::string_view(name), level);
}

// A call's parameters and a let's variables are the newest bindings of
// their names: they go on and come off the end.
Binding* VariableTable::insert(NameSlot* slot, int level) {
    Binding* b = new_binding();
    *b = {slot, level, VariableKind::Value, 0, nullptr};
    auto& run = slot->bindings;
    if (run.empty() || run.back()->level <= level) {
        run.push_back(b);
    } else {
        auto position = std::find_if(run.begin(), run.end(), [level](const Binding* other) { return other->level > level; });
        run.insert(position, b);
    }
    limalloc_account(+1);  // the name copy a table entry owns
    return b;
}

void VariableTable::remove(Binding* binding) {
    auto& run = binding->slot->bindings;
    if (!run.empty() && run.back() == binding) {
        run.pop_back();
    } else {
        auto it = std::find(run.rbegin(), run.rend(), binding);
        if (it == run.rend()) return;
        run.erase(std::next(it).base());
    }
    limalloc_account(-1);
    free_bindings_.push_back(binding);
}

Cell* VariableTable::value(const Binding* binding) {
    if (binding->kind == VariableKind::Constant) return make_integer(binding->constant);
    return binding->value;
}

void VariableTable::set(Binding* binding, Cell* value) {
    if (binding->kind == VariableKind::Constant) {
        lisp_message(1, msg::kAssignToConstant, binding->slot->name.c_str());
        return;
    }
    binding->value = lasting_value(value);
}

}  // namespace lisp
