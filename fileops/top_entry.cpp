/*
 * Splits a path into parent and last name, opens the parent, and reads the name's status relative
 * to it.
 */
#include "fileops/top_entry.h"

#include <fcntl.h>

#include <cerrno>

namespace fileops {

std::string without_trailing_slash(const std::string& path) {
    std::string out = path;
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

std::string last_name(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool ParentDirectory::open(const std::string& path, TopEntry& entry) {
    entry.path = without_trailing_slash(path);
    entry.name = last_name(entry.path);
    // "/" and an empty path both end up here with an empty last name.
    if (entry.name.empty() || entry.name == "." || entry.name == "..") {
        errno = EINVAL;
        return false;
    }
    std::size_t slash = entry.path.rfind('/');
    // "x" gives ".", "/x" gives "/", and "/a/b" gives "/a".
    std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : entry.path.substr(0, slash);
    // Parents are compared as text. A different parent replaces the descriptor and closes the old
    // one, so the parent_fd of an earlier entry is good only until then.
    if (!fd_.valid() || parent != path_) {
        fd_.reset(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        // After a failed open the remembered path is emptied too, so path and descriptor always
        // belong together.
        path_ = fd_.valid() ? parent : std::string();
        if (!fd_.valid()) return false;
    }
    entry.parent_fd = fd_.get();
    entry.parent_path = parent;
    return read_status(entry.parent_fd, entry.name.c_str(), entry.status);
}

}  // namespace fileops
