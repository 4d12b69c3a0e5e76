/*
 * Counts the entry itself, then walks a directory with a visitor that adds nothing to the total
 * and only decides which subdirectories are opened.
 */
#include "fileops/entry_count.h"

#include <dirent.h>
#include <fcntl.h>

#include "fileops/operation.h"

namespace fileops {

namespace {

class TreeCount : public WalkVisitor {
public:
    explicit TreeCount(const EntryStatus& top) : top_(top) {}

    bool visit(TreeWalk& walk, const char* name, unsigned char type, Descent& descent) override {
        // Some file systems give no type, so DT_UNKNOWN goes on to the status call; a known
        // non-directory is spared it.
        if (type != DT_DIR && type != DT_UNKNOWN) return false;
        EntryStatus status;
        if (!read_status(walk.source_fd(), name, status) || !status.is_directory() || !status.same_mount(top_))
            return false;
        return open_directory_at(walk.source_fd(), name, descent.source, descent.source_id);
    }

private:
    const EntryStatus& top_;
};

}  // namespace

void count_entries(Operation& operation, const EntryRef& entry) {
    operation.add_total(1);
    if (!entry.status.is_directory()) return;
    Descent top;
    // A directory that cannot be opened still counts as one.
    if (!open_directory_at(entry.dir_fd, entry.name, top.source, top.source_id)) return;
    TreeCount visitor(entry.status);
    TreeWalk walk(operation, entry.path, std::string());
    walk.run(std::move(top), visitor);
}

}  // namespace fileops
