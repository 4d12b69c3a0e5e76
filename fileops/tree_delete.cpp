/*
 * Deletes one entry, a directory from the bottom up. The walk calls visit() for each name: files
 * are unlinked there, while a directory is opened and handed back as a Descent for the walk to
 * enter. Once emptied it is removed by leave(), and the top directory by delete_entry(). Beside
 * the walk runs a stack of directory statuses, whose last element tells whether adding the owner's
 * permissions could help after EACCES. Any outcome but Done keeps the directories above in place.
 */
#include "fileops/tree_delete.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "fileops/operation.h"

namespace fileops {

namespace {

// O_NOFOLLOW makes the open fail if a link has taken the directory's place since its status was
// read, so the link's target is not emptied.
constexpr int kDirectoryOpen = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr mode_t kOwnerAll = S_IRWXU;

bool owned(const EntryStatus& status) { return geteuid() == 0 || status.owner == geteuid(); }

// True when any one of the three bits is missing: 0555 leaves 0500 of 0700, so write is lacking.
bool lacks_owner_access(const EntryStatus& status) { return (status.mode & kOwnerAll) != kOwnerAll; }

// Opens the directory name of dir_fd to empty it, giving it its owner's
// permissions first when that is what stands in the way.
UniqueFd open_to_empty(int dir_fd, const char* name, const EntryStatus& status) {
    UniqueFd fd(openat(dir_fd, name, kDirectoryOpen));
    // The caller reads errno when the descriptor is invalid, so each way out leaves the reason
    // there.
    if (fd.valid() || errno != EACCES || !owned(status) || !lacks_owner_access(status)) return fd;
    // Adds the owner's bits and leaves the others alone: 0444 becomes 0744.
    if (fchmodat(dir_fd, name, (status.mode & 07777) | kOwnerAll, 0) != 0) {
        errno = EACCES;
        return fd;
    }
    fd.reset(openat(dir_fd, name, kDirectoryOpen));
    return fd;
}

// The status stack must match the walk's depth: go_into() pushes, and finish() or not_entered()
// pops. leave() works in the parent, so the child's status has to be gone from the stack by then.
class TreeDelete : public WalkVisitor {
public:
    TreeDelete(Operation& operation, const EntryStatus& top) : operation_(operation), top_(top) {
        directories_.push_back(top);
    }

    bool visit(TreeWalk& walk, const char* name, unsigned char type, Descent& descent) override;
    void not_entered(TreeWalk&, const char*) override { directories_.pop_back(); }
    Outcome finish(TreeWalk&, Outcome inside) override {
        directories_.pop_back();
        return inside;
    }
    void leave(TreeWalk& walk, const char* name, Outcome inside) override;

private:
    bool remove_file(TreeWalk& walk, const char* name);
    bool open_up_here(TreeWalk& walk);
    bool go_into(TreeWalk& walk, const char* name, Descent& descent);

    Operation& operation_;
    // A reference, so the status given to the constructor must outlive the visitor.
    const EntryStatus& top_;
    std::vector<EntryStatus> directories_;  // where the walk stands
};

// Returns true only when descent holds an opened directory to enter; everything else has been
// dealt with here.
bool TreeDelete::visit(TreeWalk& walk, const char* name, unsigned char type, Descent& descent) {
    // The type the directory gave spares a status call for each file.
    if (type != DT_DIR && type != DT_UNKNOWN) {
        if (remove_file(walk, name)) return false;
        // EISDIR means the name is a directory after all, whatever type the listing gave, so it
        // goes on to go_into().
        if (errno != EISDIR) {
            operation_.fail_system(walk.source_entry(name), errno);
            walk.note(Outcome::Failed);
            return false;
        }
    }
    return go_into(walk, name, descent);
}

// Unlinks a non-directory; false with errno set.
bool TreeDelete::remove_file(TreeWalk& walk, const char* name) {
    if (unlinkat(walk.source_fd(), name, 0) == 0) return true;
    // Unlinking needs write and search permission on the directory, not on the file, so it is the
    // directory that gets opened up before the one retry.
    if (errno != EACCES || !open_up_here(walk)) return false;
    return unlinkat(walk.source_fd(), name, 0) == 0;
}

// The directory the walk stands in may not be written by its owner: it
// gets the owner's permissions, once. False (errno EACCES) when it cannot.
bool TreeDelete::open_up_here(TreeWalk& walk) {
    EntryStatus& here = directories_.back();
    if (!owned(here) || !lacks_owner_access(here)) {
        errno = EACCES;
        return false;
    }
    // Recorded before the fchmod, so even after a failure lacks_owner_access() is false from now
    // on and the change is not tried for every further file.
    here.mode |= kOwnerAll;
    if (fchmod(walk.source_fd(), here.mode & 07777) == 0) return true;
    errno = EACCES;
    return false;
}

bool TreeDelete::go_into(TreeWalk& walk, const char* name, Descent& descent) {
    EntryStatus status;
    if (!read_status(walk.source_fd(), name, status)) {
        if (errno == ENOENT) return false;  // gone meanwhile: nothing to do
        operation_.fail_system(walk.source_entry(name), errno);
        walk.note(Outcome::Failed);
        return false;
    }
    // Reached for names the listing gave as DT_UNKNOWN, or that have changed type since.
    if (!status.is_directory()) {
        if (!remove_file(walk, name)) {
            operation_.fail_system(walk.source_entry(name), errno);
            walk.note(Outcome::Failed);
        }
        return false;
    }
    // Compared with the top directory, not the parent: whatever is mounted further down stays
    // untouched, and the Failed noted here keeps the directories above it.
    if (!status.same_mount(top_)) {
        operation_.fail(walk.source_entry(name), Problem::MountPoint);
        walk.note(Outcome::Failed);
        return false;
    }
    descent.source = open_to_empty(walk.source_fd(), name, status);
    if (!descent.source.valid()) {
        operation_.fail_system(walk.source_entry(name), errno);
        walk.note(Outcome::Failed);
        return false;
    }
    descent.source_id = status.id;
    // Pushed only once the open has succeeded; if the walk still cannot enter, not_entered() takes
    // it off again.
    directories_.push_back(status);
    return true;
}

void TreeDelete::leave(TreeWalk& walk, const char* name, Outcome inside) {
    // Trying anyway would only fail on a directory that is not empty and add a second failure for
    // the same cause.
    if (inside != Outcome::Done) return;  // what is left below keeps it
    if (unlinkat(walk.source_fd(), name, AT_REMOVEDIR) == 0) return;
    // Removing a directory needs write permission on its parent, which is where the walk stands
    // now.
    if (errno == EACCES && open_up_here(walk) && unlinkat(walk.source_fd(), name, AT_REMOVEDIR) == 0) return;
    operation_.fail_system(walk.source_entry(name), errno);
    walk.note(Outcome::Failed);
}

}  // namespace

Outcome delete_entry(Operation& operation, const EntryRef& entry) {
    if (!entry.status.is_directory()) {
        // The directory holding a given entry is not part of the deletion, so its permissions are
        // not changed here, unlike those of directories inside the tree.
        if (unlinkat(entry.dir_fd, entry.name, 0) == 0) return Outcome::Done;
        operation.fail_system(entry.path, errno);
        return Outcome::Failed;
    }
    Descent top;
    top.source = open_to_empty(entry.dir_fd, entry.name, entry.status);
    if (!top.source.valid()) {
        operation.fail_system(entry.path, errno);
        return Outcome::Failed;
    }
    top.source_id = entry.status.id;
    TreeDelete visitor(operation, entry.status);
    TreeWalk walk(operation, entry.path, std::string());
    Outcome inside = walk.run(std::move(top), visitor);
    // Failed or Skipped from anywhere inside becomes the outcome of the whole entry, and the top
    // directory stays.
    if (inside != Outcome::Done) return inside;
    if (unlinkat(entry.dir_fd, entry.name, AT_REMOVEDIR) == 0) return Outcome::Done;
    operation.fail_system(entry.path, errno);
    return Outcome::Failed;
}

}  // namespace fileops
