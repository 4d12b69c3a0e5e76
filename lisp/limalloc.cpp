#include "lisp/limalloc.h"

#include <cstring>

#include "lisp/block_arena.h"
#include "lisp/message.h"
#include "lisp/messages.h"
#include "lisp/pointer_set.h"
#include "lisp/world_version.h"

namespace lisp {

namespace {

// The blocks themselves; their figures are detail::registry_counts.
struct Registry {
    PointerSet blocks;
    BlockArena arena;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

}  // namespace

void* limalloc(std::size_t size) {
    note_world_change();
    Registry& r = registry();
    void* block = r.arena.allocate(size);
    if (!block) return nullptr;
    detail::note_one_more();
    r.blocks.insert(block);
    ++detail::registry_counts.count;
    return block;
}

void lifree(void* block) {
    Registry& r = registry();
    if (!detail::registry_counts.exists) return;
    if (!r.blocks.erase(block)) {
        write_stderr_format(msg::kLifreeBadArgument, block);
        return;
    }
    r.arena.release(block);
    --detail::registry_counts.count;
}

void limalloc_free_all() {
    Registry& r = registry();
    r.blocks.for_each([&r](void* block) { r.arena.release(block); });
    r.arena.release_chunks();
    r.blocks = PointerSet{};
    detail::registry_counts = {};
}

LimallocStats limalloc_stats() {
    const detail::RegistryCounts& c = detail::registry_counts;
    return {c.count, c.reserved};
}

char* limalloc_copy(const char* text, std::size_t length) {
    auto* copy = static_cast<char*>(limalloc(length + 1));
    if (!copy) return nullptr;
    if (length != 0) std::memcpy(copy, text, length);  // an empty view may carry a null pointer
    copy[length] = '\0';
    return copy;
}

}  // namespace lisp
