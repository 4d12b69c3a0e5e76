/*
 * Stands between the work and the observer: it limits how often the observer is called and keeps
 * its answers as state. keep_going() compares the clock with the last stop check and the last
 * progress, and the first progress due also runs the count. The tally decides where
 * entry_finished() adds, so a counting walk can raise the total through the same call that the
 * work uses for done entries.
 */
#include "fileops/operation.h"

#include <time.h>

namespace fileops {

namespace {

// The coarse clock costs next to nothing, and its few milliseconds of
// resolution are plenty for intervals of 50 and 100 ms.
std::int64_t now_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

Operation::Operation(OperationObserver& observer) : observer_(observer) {
    // Both intervals start at construction, so an operation shorter than 50 ms never asks about
    // stopping and one shorter than 100 ms never reports progress or counts.
    last_stop_check_ = now_ms();
    last_progress_ = last_stop_check_;
}

void Operation::fail(const std::string& path, Problem problem, int error) {
    if (tally_ == Tally::Total) return;
    observer_.failed(Failure{path, problem, error});
}

// Applies one answer: true to go ahead with this entry.
bool Operation::ask(Decision decision) {
    switch (decision) {
    case Decision::Yes: return true;
    case Decision::No: return false;
    case Decision::All: return true;
    case Decision::None: return false;
    case Decision::Stop: stopped_ = true; return false;
    }
    return false;
}

bool Operation::may_overwrite(const std::string& source, const std::string& target) {
    if (stopped_) return false;
    if (remembered_ != Decision::Yes) return remembered_ == Decision::All;
    Decision answer = observer_.overwrite(source, target);
    // Only All and None are kept. A plain Yes or No holds for this one entry, and the next
    // conflict asks again.
    if (answer == Decision::All || answer == Decision::None) remembered_ = answer;
    return ask(answer);
}

bool Operation::may_delete_directory(const std::string& path) {
    if (stopped_) return false;
    if (remembered_delete_ != Decision::Yes) return remembered_delete_ == Decision::All;
    Decision answer = observer_.delete_directory(path);
    // Kept apart from the overwrite answer, so All given to one kind of question does not settle
    // the other.
    if (answer == Decision::All || answer == Decision::None) remembered_delete_ = answer;
    return ask(answer);
}

bool Operation::keep_going() {
    if (stopped_) return false;
    std::int64_t now = now_ms();
    if (now - last_stop_check_ >= kStopCheckIntervalMs) {
        last_stop_check_ = now;
        if (observer_.stop_requested()) {
            stopped_ = true;
            return false;
        }
    }
    if (now - last_progress_ >= kProgressIntervalMs) {
        // last_progress_ is still old while the count runs, so the count's first keep_going()
        // reports at once, with counting set.
        if (counter_) count_now();
        report_progress();
        last_progress_ = now_ms();  // the observer's own time does not count
    }
    // Read again instead of returning true, because the count, or the observer during its progress
    // call, may have stopped the operation meanwhile.
    return !stopped_;
}

void Operation::entry_finished() {
    switch (tally_) {
    case Tally::Done: ++done_; break;
    case Tally::Total: ++total_; break;
    case Tally::Nothing: break;
    }
}

// The count walks trees of its own, which point the progress elsewhere:
// where the work stood is put back afterwards.
void Operation::count_now() {
    // The counter calls keep_going() itself, so counter_ must be empty before it runs, or the
    // count would start again inside itself. A moved-from std::function is not certain to be
    // empty, hence the assignment.
    std::function<void()> counter = std::move(counter_);
    counter_ = nullptr;
    const std::string* directory = directory_;
    const char* name = name_;
    std::uint64_t bytes_done = bytes_done_;
    std::uint64_t bytes_total = bytes_total_;
    Tally before = set_tally(Tally::Total);
    counter();
    set_tally(before);
    directory_ = directory;
    name_ = name;
    bytes_done_ = bytes_done;
    bytes_total_ = bytes_total;
}

void Operation::at(const std::string* directory, const char* name) {
    directory_ = directory;
    name_ = name;
    // A new entry starts without the byte counts of the file before it.
    bytes_done_ = 0;
    bytes_total_ = 0;
}

void Operation::report_progress() {
    Progress progress;
    progress.counting = tally_ == Tally::Total;
    progress.done = done_;
    progress.total = total_;
    progress.directory = directory_;
    progress.name = name_;
    progress.bytes_done = bytes_done_;
    progress.bytes_total = bytes_total_;
    observer_.progress(progress);
}

}  // namespace fileops
