/*
 * Turns the text a user gave into an open directory plus, for a single entry, an optional new
 * name. The text is first opened as a directory; if that fails in a way that allows a rename, its
 * last component becomes the name and its parent is opened instead. Either way the directory's
 * status and the identities of its ancestors are then recorded for the "into itself" test.
 */
#include "fileops/destination.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>

#include "fileops/top_entry.h"

namespace fileops {

namespace {

constexpr int kDirectoryOpen = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// The directory's own identity and those of all above it, by "..", up to
// the root (whose ".." is itself).
std::vector<FileId> ancestors_of(int fd) {
    std::vector<FileId> out;
    EntryStatus status;
    if (!read_status(fd, status)) return out;
    out.push_back(status.id);
    UniqueFd current(openat(fd, "..", kDirectoryOpen));
    while (current.valid() && read_status(current.get(), status)) {
        // From /a/b the list grows to b, a and the root; the next ".." gives the root again, which
        // ends the loop.
        if (std::find(out.begin(), out.end(), status.id) != out.end()) break;
        out.push_back(status.id);
        current.reset(openat(current.get(), "..", kDirectoryOpen));
    }
    return out;
}

bool fail(Failure& why, const std::string& path, Problem problem, int error = 0) {
    why = Failure{path, problem, error};
    return false;
}

}  // namespace

// True when that directory is the destination or lies above it: for destination /a/b, the identity
// of /a gives true.
bool Destination::inside(FileId directory_id) const {
    return std::find(ancestors.begin(), ancestors.end(), directory_id) != ancestors.end();
}

std::string Destination::target_path(const std::string& name) const {
    std::string out = path;
    if (out.empty() || out.back() != '/') out += '/';
    return out + target_name(name);
}

bool open_destination(const std::string& text, std::size_t count, Destination& destination, Failure& why) {
    std::string path = without_trailing_slash(text);
    destination.directory.reset(open(path.c_str(), kDirectoryOpen));
    if (!destination.directory.valid()) {
        int error = errno;
        // The path differs from the text when a trailing slash was removed; "new/" asks for a
        // directory, so it is not taken as a new name.
        bool may_rename = count == 1 && (error == ENOENT || error == ENOTDIR) && path == text;
        if (!may_rename) {
            if (error == ENOTDIR && count > 1) return fail(why, text, Problem::NotADirectory);
            return fail(why, text, Problem::System, error);
        }
        // One entry, to a name that is not a directory: its new name.
        std::size_t slash = path.rfind('/');
        // "new" gives parent "." and "/new" gives "/", while "a/new" gives "a"; the name is "new"
        // each time.
        std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
        destination.new_name = path.substr(slash == std::string::npos ? 0 : slash + 1);
        if (destination.new_name.empty() || destination.new_name == "." || destination.new_name == "..")
            return fail(why, text, Problem::System, EINVAL);
        destination.directory.reset(open(parent.c_str(), kDirectoryOpen));
        if (!destination.directory.valid()) return fail(why, parent, Problem::System, errno);
        path = parent;
    }
    destination.path = path;
    if (!read_status(destination.directory.get(), destination.status)) return fail(why, path, Problem::System, errno);
    destination.ancestors = ancestors_of(destination.directory.get());
    return true;
}

}  // namespace fileops
