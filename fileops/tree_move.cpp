/*
 * Moves one entry by rename where it can, and by copy and delete where the rename answers that the
 * two places are on different file systems. rename_entry makes the attempt and sorts the errors,
 * and its answer steers move_entry, which returns at once, merges two directories or goes across.
 * A merge walks the source tree and puts each entry through rename_entry again, so clashes and the
 * overwrite question are handled alike at every depth. Failures are reported where they are found;
 * what goes up from there is the outcome, which decides whether a source directory may be removed.
 */
#include "fileops/tree_move.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>

#include "fileops/operation.h"
#include "fileops/tree_delete.h"

namespace fileops {

namespace {

RenameResult failed(Operation& operation, const std::string& path, Problem problem, int error = 0) {
    operation.fail(path, problem, error);
    return RenameResult::Failed;
}

// The target's name is taken (rename said so).
RenameResult resolve(Operation& operation, const EntryRef& source, const TargetRef& target) {
    EntryStatus existing;
    if (!read_status(target.dir_fd, target.name, existing)) return failed(operation, target.path, Problem::System, errno);
    // Two names of one file must stop here: rename does nothing and still answers success when
    // both are links to the same file, so the source would stay and yet count as moved.
    if (existing.id == source.status.id) return failed(operation, source.path, Problem::SameFile);
    bool source_directory = source.status.is_directory();
    // The kinds are compared before the question is asked: two directories merge, a directory
    // against anything else fails, and only two non-directories get as far as may_overwrite. The
    // user is thus not asked about a replacement that is refused anyway.
    if (source_directory && existing.is_directory()) return RenameResult::Merge;
    if (existing.is_directory()) return failed(operation, target.path, Problem::ReplaceDirectory);
    if (source_directory) return failed(operation, target.path, Problem::ReplaceByDirectory);
    if (!operation.may_overwrite(source.path, target.path)) return RenameResult::Skipped;
    if (renameat(source.dir_fd, source.name, target.dir_fd, target.name) == 0) return RenameResult::Done;
    if (errno == EXDEV) return RenameResult::OtherFileSystem;
    return failed(operation, source.path, Problem::System, errno);
}

// Where RENAME_NOREPLACE is unknown to the file system: a look first.
RenameResult rename_looking_first(Operation& operation, const EntryRef& source, const TargetRef& target) {
    EntryStatus existing;
    if (read_status(target.dir_fd, target.name, existing)) return resolve(operation, source, target);
    // ENOENT is the one error that means the name is free. After any other, a plain rename could
    // replace something that was not seen.
    if (errno != ENOENT) return failed(operation, target.path, Problem::System, errno);
    if (renameat(source.dir_fd, source.name, target.dir_fd, target.name) == 0) return RenameResult::Done;
    if (errno == EXDEV) return RenameResult::OtherFileSystem;
    return failed(operation, source.path, Problem::System, errno);
}

// Merge and OtherFileSystem have no Outcome of their own and would fall to Failed; visit deals
// with both before it asks.
Outcome outcome_of(RenameResult result) {
    switch (result) {
    case RenameResult::Done: return Outcome::Done;
    case RenameResult::Skipped: return Outcome::Skipped;
    default: return Outcome::Failed;
    }
}

// Opens both directories of a merge.
bool open_pair(Operation& operation, const EntryRef& source, const TargetRef& target, Descent& descent) {
    if (!open_directory_at(source.dir_fd, source.name, descent.source, descent.source_id)) {
        operation.fail_system(source.path, errno);
        return false;
    }
    // When this one fails, the source descriptor already opened stays in descent and is closed
    // along with it.
    if (!open_directory_at(target.dir_fd, target.name, descent.target, descent.target_id)) {
        operation.fail_system(target.path, errno);
        return false;
    }
    return true;
}

// A directory merged into an existing one on the same file system.
class TreeMerge : public WalkVisitor {
public:
    explicit TreeMerge(Operation& operation) : operation_(operation) {}
    bool visit(TreeWalk& walk, const char* name, unsigned char type, Descent& descent) override;
    void leave(TreeWalk& walk, const char* name, Outcome inside) override;

private:
    Operation& operation_;
};

// Renames one entry over to the target side. The answer is true only for two directories, both
// opened for the walk to go into; anything else is noted, so that the directory's outcome tells
// whether something stayed behind in it.
bool TreeMerge::visit(TreeWalk& walk, const char* name, unsigned char, Descent& descent) {
    std::string source_path = walk.source_entry(name);
    std::string target_path = walk.target_entry(name);
    EntryStatus status;
    if (!read_status(walk.source_fd(), name, status)) {
        operation_.fail_system(source_path, errno);
        walk.note(Outcome::Failed);
        return false;
    }
    EntryRef source{walk.source_fd(), name, status, source_path};
    TargetRef target{walk.target_fd(), walk.target_id().device, name, target_path};
    RenameResult result = rename_entry(operation_, source, target);
    if (result == RenameResult::Merge) {
        if (open_pair(operation_, source, target, descent)) return true;
        walk.note(Outcome::Failed);
        return false;
    }
    if (result == RenameResult::OtherFileSystem) {
        // Only a mount inside the tree puts an entry of it elsewhere.
        operation_.fail(source_path, Problem::MountPoint);
        result = RenameResult::Failed;
    }
    walk.note(outcome_of(result));
    return false;
}

// Removes a source directory once everything in it has moved. If one of two entries is renamed and
// the other skipped, inside is Skipped: the directory stays, and the same outcome goes up and
// keeps its parents too. A failed removal is noted and has that effect as well.
void TreeMerge::leave(TreeWalk& walk, const char* name, Outcome inside) {
    if (inside != Outcome::Done) return;
    if (unlinkat(walk.source_fd(), name, AT_REMOVEDIR) == 0) return;
    operation_.fail_system(walk.source_entry(name), errno);
    walk.note(Outcome::Failed);
}

// The walk calls leave only for directories below the top one, so the emptied top directory is
// removed here, by the same rule: only after Done.
Outcome merge(CopyContext& context, const EntryRef& source, const TargetRef& target) {
    Operation& operation = context.operation;
    Descent top;
    if (!open_pair(operation, source, target, top)) return Outcome::Failed;
    TreeMerge visitor(operation);
    TreeWalk walk(operation, source.path, target.path);
    Outcome inside = walk.run(std::move(top), visitor);
    if (inside != Outcome::Done) return inside;
    if (unlinkat(source.dir_fd, source.name, AT_REMOVEDIR) == 0) return Outcome::Done;
    operation.fail_system(source.path, errno);
    return Outcome::Failed;
}

// The source is deleted only after a copy that ended as Done. A skip is handed back without a
// further message, while a failure adds that the source was kept.
Outcome move_across(CopyContext& context, const EntryRef& source, const TargetRef& target) {
    Outcome copied = copy_entry(context, source, target);
    if (copied == Outcome::Failed) context.operation.fail(source.path, Problem::SourceKept);
    if (copied != Outcome::Done) return copied;
    // Its entries were counted as they were copied.
    Operation::Tally before = context.operation.set_tally(Operation::Tally::Nothing);
    Outcome removed = delete_entry(context.operation, source);
    // Put back whatever delete_entry answered, or the entries that follow in this operation would
    // go uncounted.
    context.operation.set_tally(before);
    return removed;
}

}  // namespace

// With RENAME_NOREPLACE the check for an existing target and the rename are one step. EINVAL and
// ENOSYS are taken to mean that the flag is not supported. EINVAL has other causes, such as a
// directory moved into itself; the plain rename then fails with it again, and it is reported
// there.
RenameResult rename_entry(Operation& operation, const EntryRef& source, const TargetRef& target) {
    if (renameat2(source.dir_fd, source.name, target.dir_fd, target.name, RENAME_NOREPLACE) == 0)
        return RenameResult::Done;
    switch (errno) {
    case EEXIST:
    case ENOTEMPTY: return resolve(operation, source, target);
    case EXDEV: return RenameResult::OtherFileSystem;
    case EINVAL:
    case ENOSYS: return rename_looking_first(operation, source, target);
    default: return failed(operation, source.path, Problem::System, errno);
    }
}

// Only the entry the move was called for can go across file systems; inside a merge the same
// answer is reported as a mount point.
Outcome move_entry(CopyContext& context, const EntryRef& source, const TargetRef& target) {
    switch (rename_entry(context.operation, source, target)) {
    case RenameResult::Done: return Outcome::Done;
    case RenameResult::Skipped: return Outcome::Skipped;
    case RenameResult::Failed: return Outcome::Failed;
    case RenameResult::Merge: return merge(context, source, target);
    case RenameResult::OtherFileSystem: return move_across(context, source, target);
    }
    return Outcome::Failed;
}

}  // namespace fileops
