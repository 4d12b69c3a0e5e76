/*
 * Keeps bindings in a list and a hash index that share the same nodes. bind() updates both for a
 * new pair, find() reads only the index, and marking and teardown walk the list.
 */
#include "app/key_map.h"

#include <new>

namespace app {

KeyMap::KeyMap(lisp::LispInterpreter& interpreter) : interpreter_(interpreter) {
    interpreter_.add_root_source(this);
}

KeyMap::~KeyMap() {
    interpreter_.remove_root_source(this);
    while (head_) {
        // The link is read first because lifree gives up the node's memory.
        KeyBinding* next = head_->next;
        interpreter_.texts().lifree(head_);
        head_ = next;
    }
}

bool KeyMap::bind(std::int32_t prefix, std::int32_t key, lisp::Cell* expression) {
    // The node is taken before the search, as the registry figures expect:
    // a re-binding gives it straight back.
    void* block = interpreter_.texts().limalloc(sizeof(KeyBinding));
    if (!block) return false;
    // slot() puts the prefix in the upper 32 bits and the key in the lower, so (1, 2) becomes
    // 0x100000002 and cannot collide with (2, 1).
    auto found = index_.find(slot(prefix, key));
    if (found != index_.end()) {
        found->second->expression = expression;
        interpreter_.texts().lifree(block);
        return true;
    }
    auto* node = new (block) KeyBinding{prefix, key, expression, nullptr};
    index_.emplace(slot(prefix, key), node);
    if (tail_) tail_->next = node;
    else head_ = node;
    tail_ = node;
    return true;
}

lisp::Cell* KeyMap::find(std::int32_t prefix, std::int32_t key) const {
    auto found = index_.find(slot(prefix, key));
    return found == index_.end() ? nullptr : found->second->expression;
}

void KeyMap::mark_roots() {
    for (KeyBinding* node = head_; node; node = node->next) lisp::mark_tree(node->expression, 1);
}

}  // namespace app
