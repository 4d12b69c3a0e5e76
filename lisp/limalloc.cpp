#include "lisp/limalloc.h"

#include <cstring>

#include "lisp/block_arena.h"
#include "lisp/message.h"
#include "lisp/messages.h"
#include "lisp/pointer_set.h"
#include "lisp/world_version.h"

namespace lisp {

namespace {

constexpr long kInitialReserved = 1500;
constexpr long kGrowth = 100;

struct Registry {
    bool exists = false;
    PointerSet blocks;
    BlockArena arena;
    long virtual_count = 0;
    long reserved = kInitialReserved;

    long count() const { return static_cast<long>(blocks.size()) + virtual_count; }
    // Grows the reserved figure the way a full registry array would grow.
    void note_one_more() {
        exists = true;
        if (count() >= reserved) reserved += kGrowth;
    }
};

// A plain global: bindings are counted at every call of a function, and a
// function-local static would be asked whether it is made yet each time.
Registry the_registry;

Registry& registry() { return the_registry; }

}  // namespace

void* limalloc(std::size_t size) {
    note_world_change();
    Registry& r = registry();
    void* block = r.arena.allocate(size);
    if (!block) return nullptr;
    r.note_one_more();
    r.blocks.insert(block);
    return block;
}

void lifree(void* block) {
    Registry& r = registry();
    if (!r.exists) return;
    if (!r.blocks.erase(block)) {
        write_stderr_format(msg::kLifreeBadArgument, block);
        return;
    }
    r.arena.release(block);
}

void limalloc_free_all() {
    Registry& r = registry();
    r.blocks.for_each([&r](void* block) { r.arena.release(block); });
    r.arena.release_chunks();
    r.exists = false;
    r.blocks = PointerSet{};
    r.virtual_count = 0;
    r.reserved = kInitialReserved;
}

void limalloc_account(int delta) {
    Registry& r = registry();
    if (delta > 0) r.note_one_more();
    r.virtual_count += delta;
}

LimallocStats limalloc_stats() {
    const Registry& r = registry();
    return {r.count(), r.reserved};
}

char* limalloc_copy(const char* text, std::size_t length) {
    auto* copy = static_cast<char*>(limalloc(length + 1));
    if (!copy) return nullptr;
    if (length != 0) std::memcpy(copy, text, length);  // an empty view may carry a null pointer
    copy[length] = '\0';
    return copy;
}

}  // namespace lisp
