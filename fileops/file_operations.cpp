/*
 * Runs a copy, move or delete over a list of given paths and records one outcome per path at the
 * same index. Copy and move first resolve the destination; if that fails, one failure is reported
 * and no path is touched. Each path is then opened relative to its parent directory and passed to
 * a callback, which picks the tree routine for it. One Operation lives for the whole request and
 * carries the stop flag, the remembered answers and the counts, and its keep_going() calls back
 * into the counting pass here.
 */
#include "fileops/file_operations.h"

#include <algorithm>
#include <cerrno>

#include "fileops/destination.h"
#include "fileops/entry_count.h"
#include "fileops/operation.h"
#include "fileops/top_entry.h"
#include "fileops/tree_delete.h"
#include "fileops/tree_move.h"

namespace fileops {

namespace {

enum class Kind { Copy, Move };

// The total for the progress, made when the first progress is due: every
// entry given with everything in it; a move within a file system is one
// rename per entry. Of a move or a delete, part may be done and gone
// already: its total is what was done and what is still there.
void count_all(Operation& operation, const std::vector<std::string>& paths, const Destination* destination,
               bool counts_done) {
    // With 7 entries done so far and 5 more counted below, the total comes to 12.
    if (counts_done) operation.add_total(operation.done());
    ParentDirectory parents;
    for (const std::string& path : paths) {
        TopEntry entry;
        if (!operation.keep_going()) return;
        if (!parents.open(path, entry)) {
            // In a move or delete, a path that no longer opens may be one already finished and so
            // part of done(); adding it here would count it twice.
            if (!counts_done) operation.add_total(1);
            continue;
        }
        if (destination && entry.status.same_mount(destination->status)) operation.add_total(1);
        else count_entries(operation, entry.ref());
    }
}

// Works on each entry given in turn, until the operation is stopped.
template <typename Work>
Summary for_each_entry(const std::vector<std::string>& paths, Operation& operation, Work work) {
    Summary summary;
    // Skipped is the preset because a stop ends the loop early: stopped during the third of five
    // paths, the last two keep this value.
    summary.outcomes.assign(paths.size(), Outcome::Skipped);
    ParentDirectory parents;
    for (std::size_t i = 0; i < paths.size() && operation.keep_going(); ++i) {
        TopEntry entry;
        if (!parents.open(paths[i], entry)) {
            operation.fail_system(paths[i], errno);
            summary.outcomes[i] = Outcome::Failed;
            continue;
        }
        operation.at(&entry.parent_path, entry.name.c_str());
        summary.outcomes[i] = work(entry);
        // at() stores bare pointers into entry, which dies with this pass of the loop, while
        // keep_going() in the loop condition may report progress. They must be cleared before
        // that.
        operation.at(nullptr, "");
        operation.entry_finished();
    }
    summary.stopped = operation.stopped();
    return summary;
}

Outcome transfer_one(CopyContext& context, const TopEntry& entry, const Destination& destination, Kind kind) {
    Operation& operation = context.operation;
    // A directory put somewhere inside itself would have to contain its own copy. The test takes
    // the file id, not the path text, so another spelling of the same path makes no difference.
    if (entry.status.is_directory() && destination.inside(entry.status.id)) {
        operation.fail(entry.path, Problem::IntoItself);
        return Outcome::Failed;
    }
    // target borrows the characters of name, so this string has to live until the copy or move
    // returns.
    std::string name = destination.target_name(entry.name);
    std::string path = destination.target_path(entry.name);
    TargetRef target{destination.directory.get(), destination.status.id.device, name.c_str(), path};
    return kind == Kind::Move ? move_entry(context, entry.ref(), target) : copy_entry(context, entry.ref(), target);
}

Summary transfer(const std::vector<std::string>& sources, const std::string& destination_text,
                 OperationObserver& observer, Kind kind) {
    Operation operation(observer);
    Destination destination;
    Failure why;
    if (!open_destination(destination_text, sources.size(), destination, why)) {
        observer.failed(why);
        Summary summary;
        summary.outcomes.assign(sources.size(), Outcome::Failed);
        return summary;
    }
    bool move = kind == Kind::Move;
    // The counter holds references to locals of this function. That holds up because the counter
    // runs only from keep_going(), while the work below is still under way.
    operation.count_when_due([&] { count_all(operation, sources, move ? &destination : nullptr, move); });
    CopyContext context(operation);
    return for_each_entry(sources, operation, [&](const TopEntry& entry) {
        return transfer_one(context, entry, destination, kind);
    });
}

Outcome delete_one(Operation& operation, const TopEntry& entry) {
    // Only a real directory leads to the question: a link to one has a link's status, since the
    // last name of a path is not followed. A refusal or a stop both end as Skipped.
    if (entry.status.is_directory() && !operation.may_delete_directory(entry.path)) return Outcome::Skipped;
    return delete_entry(operation, entry.ref());
}

}  // namespace

int Summary::count(Outcome outcome) const {
    return static_cast<int>(std::count(outcomes.begin(), outcomes.end(), outcome));
}

Summary copy_entries(const std::vector<std::string>& sources, const std::string& destination,
                     OperationObserver& observer) {
    return transfer(sources, destination, observer, Kind::Copy);
}

Summary move_entries(const std::vector<std::string>& sources, const std::string& destination,
                     OperationObserver& observer) {
    return transfer(sources, destination, observer, Kind::Move);
}

Summary delete_entries(const std::vector<std::string>& paths, OperationObserver& observer) {
    Operation operation(observer);
    operation.count_when_due([&] { count_all(operation, paths, nullptr, true); });
    return for_each_entry(paths, operation, [&](const TopEntry& entry) { return delete_one(operation, entry); });
}

}  // namespace fileops
