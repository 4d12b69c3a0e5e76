/*
 * Hands out heap blocks and remembers each in a set, so that all can be released together and a
 * block can be checked before it is given back.
 */
#include "lisp/limalloc.h"

#include <cstring>

#include "lisp/message.h"
#include "lisp/messages.h"
#include "lisp/world_version.h"

namespace lisp {

void LimallocRegistry::limalloc_free_all() {
    blocks_.for_each([this](void* block) { arena_.release(block); });
    blocks_ = PointerSet();
}

void* LimallocRegistry::limalloc(std::size_t size) {
    note_world_change();
    void* block = arena_.allocate(size);
    if (!block) return nullptr;
    // Must run before the count rises: at 1500 of 1500 it makes reserved 1600, and then the count
    // becomes 1501.
    note_one_more();
    blocks_.insert(block);
    ++count_;
    return block;
}

void LimallocRegistry::lifree(void* block) {
    if (!blocks_.erase(block)) {
        write_stderr_format(msg::kLifreeBadArgument, block);
        return;
    }
    arena_.release(block);
    --count_;
}

char* LimallocRegistry::limalloc_copy(const char* text, std::size_t length) {
    auto* block = static_cast<char*>(limalloc(length + 1));
    if (!block) return nullptr;
    if (length != 0) std::memcpy(block, text, length);  // an empty view may carry a null pointer
    block[length] = '\0';
    return block;
}

}  // namespace lisp
