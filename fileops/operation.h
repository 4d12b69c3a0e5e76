// The state one running file operation shares between its parts: the
// observer, what the user answered for every later conflict, whether the
// operation was stopped, and the counts its progress shows. Every part
// calls keep_going() between steps (entries, blocks of data); that is
// where the observer is asked to stop and told the progress, each when its
// interval has passed.
#pragma once

#include <cstdint>
#include <string>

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
    // While counting, a finished entry adds to the total instead, and
    // failures are not reported (the work itself reports them).
    void at(const std::string* directory, const char* name);
    void entry_finished() { ++(counting_ ? total_ : done_); }
    void set_counting(bool counting) { counting_ = counting; }
    void add_total(std::uint64_t entries) { total_ += entries; }
    void set_bytes(std::uint64_t done, std::uint64_t total) {
        bytes_done_ = done;
        bytes_total_ = total;
    }

private:
    bool ask(Decision decision);
    void report_progress();

    OperationObserver& observer_;
    bool stopped_ = false;
    Decision remembered_ = Decision::Yes;  // All or None once given; Yes means "ask"
    Decision remembered_delete_ = Decision::Yes;
    std::int64_t last_stop_check_ = 0;
    std::int64_t last_progress_ = 0;
    bool counting_ = false;
    std::uint64_t done_ = 0;
    std::uint64_t total_ = 0;
    const std::string* directory_ = nullptr;
    const char* name_ = "";
    std::uint64_t bytes_done_ = 0;
    std::uint64_t bytes_total_ = 0;
};

}  // namespace fileops
