// The state one running file operation shares between its parts: the
// observer, what the user answered for every later conflict, whether the
// operation was stopped, and the counts its progress shows. Every part
// calls keep_going() between steps (entries, blocks of data); that is
// where the observer is asked to stop and told the progress, each when its
// interval has passed.
//
// The entries to do are counted only when the first progress is due: an
// operation over sooner (most are) never pays for the count, and a long
// one shows its progress with a total from then on.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "fileops/failure.h"
#include "fileops/observer.h"

namespace fileops {

class Operation {
public:
    explicit Operation(OperationObserver& observer);

    // A failure, reported at once.
    void fail(const std::string& path, Problem problem, int error = 0);
    void fail_system(const std::string& path, int error) { fail(path, Problem::System, error); }

    // Whether source may replace target: the remembered All or None, else
    // the observer's answer. Stop stops the operation and answers No.
    bool may_overwrite(const std::string& source, const std::string& target);
    // Whether a top-level directory may go with everything in it; the same
    // answers.
    bool may_delete_directory(const std::string& path);

    // False once the operation is stopped.
    bool keep_going();
    bool stopped() const { return stopped_; }
    void stop() { stopped_ = true; }

    // Progress: where the work is (pointers kept until the next call), an
    // entry finished, the entries to do, the bytes of the current file.
    void at(const std::string* directory, const char* name);
    void entry_finished();
    void add_total(std::uint64_t entries) { total_ += entries; }
    std::uint64_t done() const { return done_; }

    // What a finished entry counts as: done work, an entry counted for the
    // total (while counting; failures are then not reported either, the
    // work reports them), or nothing (the removal of a moved source, whose
    // entries were counted when they were copied).
    enum class Tally { Done, Total, Nothing };
    Tally set_tally(Tally tally) { return std::exchange(tally_, tally); }

    // The count to make once the first progress is due.
    void count_when_due(std::function<void()> counter) { counter_ = std::move(counter); }
    void set_bytes(std::uint64_t done, std::uint64_t total) {
        bytes_done_ = done;
        bytes_total_ = total;
    }

private:
    bool ask(Decision decision);
    void report_progress();
    void count_now();

    OperationObserver& observer_;
    bool stopped_ = false;
    Decision remembered_ = Decision::Yes;  // All or None once given; Yes means "ask"
    Decision remembered_delete_ = Decision::Yes;
    std::int64_t last_stop_check_ = 0;
    std::int64_t last_progress_ = 0;
    Tally tally_ = Tally::Done;
    std::function<void()> counter_;
    std::uint64_t done_ = 0;
    std::uint64_t total_ = 0;
    const std::string* directory_ = nullptr;
    const char* name_ = "";
    std::uint64_t bytes_done_ = 0;
    std::uint64_t bytes_total_ = 0;
};

}  // namespace fileops
