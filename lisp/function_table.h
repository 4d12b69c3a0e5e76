// The function table: the built-in rows followed by every function defined
// with defun, looked up through 256 hash chains (hash: byte sum mod 256).
// Entry indices never change.
#pragma once

#include <span>
#include <vector>

#include "lisp/builtin.h"
#include "lisp/name_cache.h"

namespace lisp {

struct FunctionEntry {
    const char* name;  // static for built-ins, a limalloc copy for user functions
    FunctionKind kind;
    int arity;
    Handler handler;      // built-ins
    Cell* lambda;         // user functions: (parameters . body)
    bool borrows_arguments = false;  // built-ins: see borrows_argument_list
    bool repeatable = false;         // built-ins: see repeatable_builtin
    bool tests_endings = false;      // built-ins: see tests_text_endings
};

class FunctionTable {
public:
    explicit FunctionTable(std::span<const BuiltinEntry> registry);

    // Inline: the remembered answer is the usual one, and every call asks.
    int find(const char* name) const {
        int cached = -1;
        if (name_cache_.find(name, [this](int index) { return entry(index).name; }, cached)) return cached;
        return look_up(name);
    }
    // Index of the entry of that name, added as an empty user function when
    // there is none; -1 when memory is exhausted.
    int add(const char* name);
    void set_user_function(int index, Cell* lambda, int arity);

    const FunctionEntry& entry(int index) const { return entries_[static_cast<std::size_t>(index)]; }
    int count() const { return static_cast<int>(entries_.size()); }

    template <typename Fn>
    void for_each_lambda(Fn fn) const {
        for (const FunctionEntry& e : entries_)
            if (e.kind == FunctionKind::UserFunction && e.lambda) fn(e.lambda);
    }

private:
    static unsigned hash(const char* name);
    int look_up(const char* name) const;
    std::vector<FunctionEntry> entries_;
    std::vector<int> buckets_[256];
    // Entries are never removed, so the remembered indices stay valid.
    NameCache<int> name_cache_;
};

}  // namespace lisp
