// The directories from the top of a walk down to where it stands, for a
// walk of any depth within a bounded number of descriptors: only the
// innermost kOpenLevels are held open. An outer one is closed, and opened
// again through ".." of its child when the walk comes back to it; it must
// then be the same directory (device and inode), else the tree was moved
// meanwhile and the walk cannot go on safely.
#pragma once

#include <cstddef>
#include <vector>

#include "fileops/entry_status.h"
#include "fileops/unique_fd.h"

namespace fileops {

class DirectoryChain {
public:
    static constexpr std::size_t kOpenLevels = 24;

    // A directory entered, with its own descriptor.
    void push(UniqueFd fd, FileId id);
    // Leaves the innermost directory. The directory around it is open
    // afterwards; false (errno set, ESTALE when it is another directory
    // now) when it could not be opened again.
    bool pop();
    void clear() { levels_.clear(); }

    bool empty() const { return levels_.empty(); }
    std::size_t depth() const { return levels_.size(); }
    int fd() const { return levels_.back().fd.get(); }  // the innermost, always open
    FileId id() const { return levels_.back().id; }

private:
    struct Level {
        UniqueFd fd;
        FileId id;
    };
    std::vector<Level> levels_;
};

}  // namespace fileops
