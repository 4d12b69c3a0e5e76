#include "lisp/function_table.h"

#include <cstring>

#include "lisp/limalloc.h"

namespace lisp {

FunctionTable::FunctionTable(std::span<const BuiltinEntry> registry) {
    entries_.reserve(registry.size() + 31);
    for (const BuiltinEntry& row : registry) {
        buckets_[hash(row.name)].push_back(static_cast<int>(entries_.size()));
        entries_.push_back({row.name, row.kind, row.arity, row.handler, nullptr, borrows_argument_list(row.handler),
                            repeatable_builtin(row), tests_text_endings(row.handler)});
    }
}

unsigned FunctionTable::hash(const char* name) {
    unsigned sum = 0;
    for (const char* p = name; *p; ++p) sum += static_cast<unsigned char>(*p);
    return sum % 256;
}

int FunctionTable::look_up(const char* name) const {
    for (int index : buckets_[hash(name)]) {
        if (std::strcmp(entries_[static_cast<std::size_t>(index)].name, name) == 0) {
            name_cache_.remember(name, index);
            return index;
        }
    }
    return -1;
}

int FunctionTable::add(const char* name) {
    int existing = find(name);
    if (existing >= 0) return existing;
    char* copy = limalloc_copy(name, std::strlen(name));
    if (!copy) return -1;
    int index = count();
    entries_.push_back({copy, FunctionKind::UserFunction, kAnyArity, nullptr, nullptr, false, false, false});
    buckets_[hash(copy)].push_back(index);
    return index;
}

void FunctionTable::set_user_function(int index, Cell* lambda, int arity) {
    FunctionEntry& e = entries_[static_cast<std::size_t>(index)];
    e.kind = FunctionKind::UserFunction;
    e.lambda = lambda;
    e.arity = arity;
    e.handler = nullptr;
    e.borrows_arguments = false;
    e.repeatable = false;
    e.tests_endings = false;
}

}  // namespace lisp
