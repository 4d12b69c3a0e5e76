// The key map: which Lisp expression a key runs, under which prefix.
//
// The bindings form a list in the order they were first made, one node per
// (prefix, key) pair; binding a pair again replaces its expression. Nodes
// are registered blocks of the interpreter (its text registry), so the statistics
// count them. A hash index beside the list makes every lookup constant
// time; the list stays the record of order.
//
// The map marks its expressions for the collector (it is a root source of
// the interpreter) and must be destroyed before the interpreter.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "lisp/cell.h"
#include "lisp/interpreter.h"

namespace app {

struct KeyBinding {
    std::int32_t prefix;     // 0 = no prefix
    std::int32_t key;
    lisp::Cell* expression;  // a root of the collector
    KeyBinding* next;
};

class KeyMap : public lisp::RootSource {
public:
    explicit KeyMap(lisp::LispInterpreter& interpreter);
    ~KeyMap() override;
    KeyMap(const KeyMap&) = delete;
    KeyMap& operator=(const KeyMap&) = delete;

    // Binds (prefix, key) to expression; false when no node could be
    // allocated (the map is unchanged then).
    bool bind(std::int32_t prefix, std::int32_t key, lisp::Cell* expression);
    // The bound expression, or nil.
    lisp::Cell* find(std::int32_t prefix, std::int32_t key) const;

    const KeyBinding* head() const { return head_; }
    std::size_t size() const { return index_.size(); }

    void mark_roots() override;

private:
    static std::uint64_t slot(std::int32_t prefix, std::int32_t key) {
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(prefix)) << 32 |
               static_cast<std::uint32_t>(key);
    }

    lisp::LispInterpreter& interpreter_;
    KeyBinding* head_ = nullptr;
    KeyBinding* tail_ = nullptr;
    std::unordered_map<std::uint64_t, KeyBinding*> index_;
};

}  // namespace app
