/*
 * Walks a directory tree with an explicit stack instead of recursion. run enters the top directory
 * and then, turn by turn, either visits the next name of the innermost frame or leaves that frame.
 * The frames, the descriptor chains and the two path strings grow in enter and shrink in
 * leave_frame, and have to stay in step. Outcomes travel upwards: the visitor notes one for an
 * entry, the frame keeps the worst, and leaving the frame hands it to the parent.
 */
#include "fileops/tree_walk.h"

#include <fcntl.h>

#include <cerrno>

#include "fileops/operation.h"

namespace fileops {

// O_NOFOLLOW makes the open fail on a link, even one to a directory. The identity is read from the
// open descriptor, not from the name, so it belongs to the directory that was opened.
bool open_directory_at(int dir_fd, const char* name, UniqueFd& fd, FileId& id) {
    fd.reset(openat(dir_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    EntryStatus status;
    if (!fd.valid() || !read_status(fd.get(), status)) return false;
    id = status.id;
    return true;
}

TreeWalk::TreeWalk(Operation& operation, std::string source_path, std::string target_path)
    : operation_(operation), source_path_(std::move(source_path)), target_path_(std::move(target_path)) {}

Outcome TreeWalk::run(Descent top, WalkVisitor& visitor) {
    frames_.clear();
    source_.clear();
    target_.clear();
    // Has to be read before top is moved into enter.
    two_trees_ = top.target.valid();
    top_outcome_ = Outcome::Done;
    if (!enter(std::move(top), "", visitor)) return Outcome::Failed;
    while (!frames_.empty()) {
        Frame& frame = frames_.back();
        bool more = frame.next < frame.names.size();
        if (more && operation_.keep_going()) {
            visit_next(visitor);
            continue;
        }
        // Names were left over, so the directory is at least Skipped; an earlier Failed is worse
        // and stays.
        if (more) frame.outcome = worse(frame.outcome, Outcome::Skipped);  // stopped
        if (!leave_frame(visitor)) return Outcome::Failed;
    }
    return top_outcome_;
}

// The index moves on before the visitor is called, so each name is visited once, whatever comes of
// it.
void TreeWalk::visit_next(WalkVisitor& visitor) {
    std::size_t index = frames_.size() - 1;
    std::size_t i = frames_[index].next++;
    const char* name = frames_[index].names.name(i);
    operation_.at(&source_path_, name);
    entry_outcome_ = Outcome::Done;
    Descent descent;
    if (visitor.visit(*this, name, frames_[index].names.type(i), descent)) {
        Outcome before = entry_outcome_;
        if (!enter(std::move(descent), name, visitor)) {
            // Nothing below it could be read: the visitor takes back what
            // it made for it.
            visitor.not_entered(*this, name);
            frames_[index].outcome = worse(frames_[index].outcome, Outcome::Failed);
            operation_.entry_finished();
        } else {
            // What the visitor noted before going in is where the new frame starts: after a noted
            // Skipped the directory cannot end as Done in finish, even if everything inside does.
            // Its entry_finished comes later, in leave_frame.
            frames_.back().outcome = before;
        }
        return;
    }
    frames_[index].outcome = worse(frames_[index].outcome, entry_outcome_);
    operation_.entry_finished();
}

// Reads the names of a directory and stands in it; false after reporting
// when they cannot be read.
bool TreeWalk::enter(Descent descent, const char* name, WalkVisitor&) {
    Frame frame;
    // Reading comes before any change to paths, chains or frames, so a failure leaves the walk
    // standing where it was.
    if (!frame.names.read(descent.source.get())) {
        operation_.fail_system(frames_.empty() ? source_path_ : source_entry(name), errno);
        return false;
    }
    frame.name = name;
    // The lengths are taken before the name is added: from /a the walk enters b with length 2 and
    // path /a/b, and leaving cuts back to 2 characters.
    frame.source_length = source_path_.size();
    frame.target_length = target_path_.size();
    if (!frames_.empty()) {
        source_path_ += '/';
        source_path_ += name;
        target_path_ += '/';
        target_path_ += name;
    }
    source_.push(std::move(descent.source), descent.source_id);
    if (two_trees_) target_.push(std::move(descent.target), descent.target_id);
    frames_.push_back(std::move(frame));
    return true;
}

// Leaves the innermost directory for its parent. False when the parent
// cannot be reached again: the walk is then given up.
bool TreeWalk::leave_frame(WalkVisitor& visitor) {
    // finish has to run before the chains are popped, while the walk still stands in the
    // directory.
    Outcome inside = visitor.finish(*this, frames_.back().outcome);
    std::string here = source_path_;
    bool back = source_.pop();
    if (back && two_trees_) back = target_.pop();
    if (!back) {
        operation_.fail(here, errno == ESTALE ? Problem::TreeMoved : Problem::System, errno);
        frames_.clear();
        source_.clear();
        target_.clear();
        return false;
    }
    Frame frame = std::move(frames_.back());
    frames_.pop_back();
    source_path_.resize(frame.source_length);
    target_path_.resize(frame.target_length);
    if (frames_.empty()) {
        operation_.at(nullptr, "");  // the names it pointed into are gone
        top_outcome_ = inside;
        return true;
    }
    // Set before leave is called, so that a note made there adds to the directory's outcome and
    // reaches the parent's frame.
    entry_outcome_ = inside;
    operation_.at(&source_path_, frame.name);
    visitor.leave(*this, frame.name, inside);
    frames_.back().outcome = worse(frames_.back().outcome, entry_outcome_);
    operation_.entry_finished();
    return true;
}

}  // namespace fileops
