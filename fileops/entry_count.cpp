#include "fileops/entry_count.h"

#include <dirent.h>
#include <fcntl.h>

#include "fileops/operation.h"

namespace fileops {

namespace {

constexpr int kDirectoryOpen = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

class TreeCount : public WalkVisitor {
public:
    explicit TreeCount(const EntryStatus& top) : top_(top) {}

    bool visit(TreeWalk& walk, const char* name, unsigned char type, Descent& descent) override {
        if (type != DT_DIR && type != DT_UNKNOWN) return false;
        EntryStatus status;
        if (!read_status(walk.source_fd(), name, status) || !status.is_directory() || !status.same_mount(top_))
            return false;
        descent.source.reset(openat(walk.source_fd(), name, kDirectoryOpen));
        descent.source_id = status.id;
        return descent.source.valid();
    }

private:
    const EntryStatus& top_;
};

}  // namespace

void count_entries(Operation& operation, const EntryRef& entry) {
    operation.add_total(1);
    if (!entry.status.is_directory()) return;
    Descent top;
    top.source.reset(openat(entry.dir_fd, entry.name, kDirectoryOpen));
    if (!top.source.valid()) return;
    top.source_id = entry.status.id;
    operation.set_counting(true);
    TreeCount visitor(entry.status);
    TreeWalk walk(operation, entry.path, std::string());
    walk.run(std::move(top), visitor);
    operation.set_counting(false);
}

}  // namespace fileops
