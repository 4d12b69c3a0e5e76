/*
 * Holds the less frequent paths behind the header's inline ones: refilling the free list,
 * inserting below newer bindings, and unlinking from the middle of a chain. Each must keep a
 * symbol's newest and oldest pointers in step with its chain, because lookups trust both. Bindings
 * come from blocks kept until the table is destroyed, which keeps pointers to them stable.
 */
#include "lisp/variable_table.h"

#include "lisp/message.h"
#include "lisp/messages.h"

namespace lisp {

namespace {
constexpr std::size_t kBindingBlock = 256;
}

VariableTable::VariableTable(SymbolTable& symbols, LimallocRegistry& texts, std::span<const ConstantEntry> constants)
    : symbols_(symbols), texts_(texts) {
    for (const ConstantEntry& row : constants) {
        Symbol& symbol = *symbols_.intern(row.name);
        Binding* b = new_binding();
        *b = {&symbol, symbol.newest, 0, VariableKind::Constant, row.value, nullptr};
        // The first binding of a name is also its oldest; a repeated name goes on top of it.
        if (!symbol.newest) symbol.oldest = b;
        symbol.newest = b;
    }
}

VariableTable::~VariableTable() = default;

Binding* VariableTable::new_binding() {
    if (!free_) {
        binding_blocks_.push_back(std::make_unique<Binding[]>(kBindingBlock));
        Binding* block = binding_blocks_.back().get();
        // Runs backwards so that slots are handed out from block[0] upwards.
        for (std::size_t i = kBindingBlock; i-- > 0;) {
            block[i].older = free_;
            free_ = &block[i];
        }
    }
    // The slot still holds old contents, so the caller has to fill every field.
    Binding* b = free_;
    free_ = b->older;
    return b;
}

Binding* VariableTable::find(std::string_view name) const {
    const Symbol* symbol = symbols_.find(name);
    return symbol ? find(*symbol) : nullptr;
}

// Goes in after (newer than) every binding of a level up to its own: a
// call's parameters and a let's variables on top, a global one under the
// local ones.
Binding* VariableTable::insert(Symbol& symbol, int level) {
    // Pointing at the link itself treats head and middle alike: level 2 into levels 3, 0 gives 3,
    // 2, 0.
    Binding** place = &symbol.newest;
    while (*place && (*place)->level > level) place = &(*place)->older;
    Binding* b = new_binding();
    *b = {&symbol, *place, level, VariableKind::Value, 0, nullptr};
    *place = b;
    if (!b->older) symbol.oldest = b;
    texts_.limalloc_account(+1);  // the name copy a table entry owns
    return b;
}

void VariableTable::remove_inside(Binding* binding) {
    Symbol& symbol = *binding->symbol;
    Binding* newer = nullptr;
    Binding* b = symbol.newest;
    // Links run only from newer to older, so the neighbour has to be found by walking.
    while (b && b != binding) {
        newer = b;
        b = b->older;
    }
    if (!b) return;
    if (newer) newer->older = binding->older;
    else symbol.newest = binding->older;
    // The next newer binding becomes the oldest, which is where lookups find the global one.
    if (symbol.oldest == binding) symbol.oldest = newer;
    release(binding);
}

void VariableTable::set(LispInterpreter& interpreter, Binding* binding, Cell* value) {
    if (binding->kind == VariableKind::Constant) {
        lisp_message(1, msg::kAssignToConstant, binding->symbol->name.c_str());
        return;
    }
    binding->value = lasting_value(interpreter, value);
}

}  // namespace lisp
