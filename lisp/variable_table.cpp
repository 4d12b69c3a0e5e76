#include "lisp/variable_table.h"

#include <algorithm>

#include "lisp/limalloc.h"
#include "lisp/message.h"
#include "lisp/messages.h"

namespace lisp {

namespace {
constexpr std::size_t kBindingBlock = 256;
}

VariableTable::VariableTable(SymbolTable& symbols, std::span<const ConstantEntry> constants) : symbols_(symbols) {
    for (const ConstantEntry& row : constants) {
        Binding* b = new_binding();
        *b = {symbols_.intern(row.name), 0, VariableKind::Constant, row.value, nullptr};
        b->symbol->bindings.push_back(b);
    }
}

VariableTable::~VariableTable() = default;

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
    const Symbol* symbol = symbols_.find(name);
    return symbol ? visible(*symbol) : nullptr;
}

// A call's parameters and a let's variables are the newest bindings of
// their names: they go on and come off the end.
Binding* VariableTable::insert(Symbol& symbol, int level) {
    Binding* b = new_binding();
    *b = {&symbol, level, VariableKind::Value, 0, nullptr};
    auto& run = symbol.bindings;
    if (run.empty() || run.back()->level <= level) {
        run.push_back(b);
    } else {
        auto position = std::find_if(run.begin(), run.end(), [level](const Binding* other) { return other->level > level; });
        run.insert(position, b);
    }
    limalloc_account(+1);  // the name copy a table entry owns
    return b;
}

void VariableTable::remove_inside(Binding* binding) {
    auto& run = binding->symbol->bindings;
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

void VariableTable::set(Binding* binding, Cell* value) {
    if (binding->kind == VariableKind::Constant) {
        lisp_message(1, msg::kAssignToConstant, binding->symbol->name.c_str());
        return;
    }
    binding->value = lasting_value(value);
}

}  // namespace lisp
