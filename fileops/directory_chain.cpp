/*
 * Keeps the walk's directories in a vector, where push closes an outer descriptor and pop reopens
 * it before dropping the child that leads there.
 */
#include "fileops/directory_chain.h"

#include <fcntl.h>

#include <cerrno>

namespace fileops {

void DirectoryChain::push(UniqueFd fd, FileId id) {
    levels_.push_back(Level{std::move(fd), id});
    // The 25th level closes index 0, the 26th index 1; one level is added per call, so one reset
    // is enough.
    if (levels_.size() > kOpenLevels) levels_[levels_.size() - 1 - kOpenLevels].fd.reset();
}

bool DirectoryChain::pop() {
    if (levels_.size() >= 2) {
        Level& parent = levels_[levels_.size() - 2];
        if (!parent.fd.valid()) {
            UniqueFd again(openat(levels_.back().fd.get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            EntryStatus status;
            if (!again.valid() || !read_status(again.get(), status)) return false;
            if (!(status.id == parent.id)) {
                errno = ESTALE;
                return false;
            }
            parent.fd = std::move(again);
        }
    }
    // Dropped last: after a failure above, the chain is unchanged.
    levels_.pop_back();
    return true;
}

}  // namespace fileops
