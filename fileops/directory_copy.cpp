/*
 * Copies a directory tree by acting as the visitor of a tree walk. The top directory is prepared
 * by the caller of the walk; after that, the visit method copies plain entries at once and
 * prepares each subdirectory for the walk to enter. A stack of records, one per directory the walk
 * stands in, remembers the source status and whether the target was newly made. That flag decides
 * later whether a target may be removed again and whether it receives the source's metadata.
 */
#include "fileops/directory_copy.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <vector>

#include "fileops/metadata.h"
#include "fileops/operation.h"

namespace fileops {

namespace {

// mkdirat failed: an existing directory (not the source itself) is merged
// into; anything else is reported.
bool may_merge(Operation& operation, const EntryRef& source, const TargetRef& target) {
    if (errno != EEXIST) {
        operation.fail_system(target.path, errno);
        return false;
    }
    EntryStatus existing;
    if (!read_status(target.dir_fd, target.name, existing)) {
        operation.fail_system(target.path, errno);
        return false;
    }
    // The target name already leads to the source directory itself, so merging would copy it onto
    // itself.
    if (existing.id == source.status.id) {
        operation.fail(source.path, Problem::SameFile);
        return false;
    }
    if (!existing.is_directory()) {
        operation.fail(target.path, Problem::ReplaceByDirectory);
        return false;
    }
    return true;
}

// Opens the source directory and makes (or finds) its target; false after
// reporting. created: the target is new.
bool prepare(Operation& operation, const EntryRef& source, const TargetRef& target, Descent& descent,
             bool& created) {
    if (!open_directory_at(source.dir_fd, source.name, descent.source, descent.source_id)) {
        operation.fail_system(source.path, errno);
        return false;
    }
    // The status was read by name earlier; if another directory has taken that name since, the
    // opened one has a different identity and is not copied.
    if (!(descent.source_id == source.status.id)) {
        operation.fail(source.path, Problem::EntryChanged);
        return false;
    }
    created = mkdirat(target.dir_fd, target.name, kNewEntryMode) == 0;
    // may_merge reads the errno that mkdirat left, so no other call may come between the two.
    if (!created && !may_merge(operation, source, target)) return false;
    if (!open_directory_at(target.dir_fd, target.name, descent.target, descent.target_id)) {
        operation.fail_system(target.path, errno);
        // A directory made just above is removed again, while one that existed before stays.
        if (created) unlinkat(target.dir_fd, target.name, AT_REMOVEDIR);
        return false;
    }
    return true;
}

class TreeCopy : public WalkVisitor {
public:
    TreeCopy(CopyContext& context, const EntryStatus& top) : context_(context), top_(top) {}

    // The top directory, entered by the caller.
    void push_top(bool created) { directories_.push_back(Directory{top_, created}); }

    bool visit(TreeWalk& walk, const char* name, unsigned char, Descent& descent) override;
    void not_entered(TreeWalk& walk, const char* name) override;
    Outcome finish(TreeWalk& walk, Outcome inside) override;

private:
    struct Directory {
        EntryStatus status;
        bool created;
    };

    CopyContext& context_;
    // A reference to the status in copy_directory's source argument, which must outlive the walk.
    const EntryStatus& top_;
    // push_top and visit add a record; finish or not_entered takes it off again, so the last one
    // belongs to the innermost directory.
    std::vector<Directory> directories_;  // the source directories the walk stands in
};

bool TreeCopy::visit(TreeWalk& walk, const char* name, unsigned char, Descent& descent) {
    Operation& operation = context_.operation;
    std::string source_path = walk.source_entry(name);
    EntryStatus status;
    if (!read_status(walk.source_fd(), name, status)) {
        operation.fail_system(source_path, errno);
        walk.note(Outcome::Failed);
        return false;
    }
    std::string target_path = walk.target_entry(name);
    EntryRef source{walk.source_fd(), name, status, source_path};
    TargetRef target{walk.target_fd(), walk.target_id().device, name, target_path};
    if (!status.is_directory()) {
        walk.note(copy_entry(context_, source, target));
        return false;
    }
    // Compared with the top, not the parent: a directory on another mount is reported and its
    // contents are left out.
    if (!status.same_mount(top_)) {
        operation.fail(source_path, Problem::MountPoint);
        walk.note(Outcome::Failed);
        return false;
    }
    bool created = false;
    if (!prepare(operation, source, target, descent, created)) {
        walk.note(Outcome::Failed);
        return false;
    }
    // Recorded only once both sides are open, so a failed visit leaves no record behind.
    directories_.push_back(Directory{status, created});
    return true;
}

void TreeCopy::not_entered(TreeWalk& walk, const char* name) {
    // Undoes what visit did for this name: the directory it made is removed and its record
    // dropped.
    if (directories_.back().created) unlinkat(walk.target_fd(), name, AT_REMOVEDIR);
    directories_.pop_back();
}

// The directory is complete (or as complete as it gets): a new one now
// gets what the source has, the times last.
Outcome TreeCopy::finish(TreeWalk& walk, Outcome inside) {
    Directory directory = directories_.back();
    directories_.pop_back();
    // A directory that was merged into keeps its own metadata.
    if (!directory.created) return inside;
    // This has to wait for the contents, since every entry created inside would change the
    // directory's modification time again.
    if (int error = copy_metadata(walk.target_fd(), walk.source_fd(), directory.status)) {
        context_.operation.fail_system(walk.target_path(), error);
        return Outcome::Failed;
    }
    return inside;
}

}  // namespace

Outcome copy_directory(CopyContext& context, const EntryRef& source, const TargetRef& target) {
    Descent top;
    bool created = false;
    if (!prepare(context.operation, source, target, top, created)) return Outcome::Failed;
    TreeCopy copy(context, source.status);
    // The top does not pass through visit, so its record is added here; without it, finish would
    // find the stack empty for the top.
    copy.push_top(created);
    TreeWalk walk(context.operation, source.path, target.path);
    return walk.run(std::move(top), copy);
}

}  // namespace fileops
