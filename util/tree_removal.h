// Removal of a whole directory tree, never following a symbolic link: a
// link inside the tree is removed itself and what it points to stays.
// Read-only entries go too; a directory the owner cannot read, write or
// enter is opened up first. Each failure is reported and the walk goes on.
#pragma once

#include <functional>
#include <string>

namespace util {

// Called once per failure with the path (system encoding) and errno.
using RemovalReport = std::function<void(const std::string& path, int error)>;

enum class TreeRemoval {
    Removed,        // the top directory is gone
    NotADirectory,  // path does not exist, or is no directory (a link to one included); nothing touched
    Failed,         // the top directory could not be opened or removed (reported)
};

// path in the system encoding, without a trailing '/'.
TreeRemoval remove_tree(const std::string& path, const RemovalReport& report);

}  // namespace util
