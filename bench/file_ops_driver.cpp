// The file-operation engine alone, for bench/file_ops_compare.sh:
//   file_ops_driver copy|move SOURCE... DESTINATION
//   file_ops_driver delete PATH...
// No question is asked (an existing target is skipped, a directory
// deleted). With WEX_BENCH_PROGRESS set, progress is taken as the default
// wex.ini would be given it, and the milliseconds from the start to the
// first report are printed on standard error ("first progress after N ms").
// Failures go to standard error; the exit status is 0 when all was done.
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fileops/file_operations.h"

namespace {

long long now_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

class Driver : public fileops::OperationObserver {
public:
    explicit Driver(bool report_progress) : report_(report_progress), start_(now_ms()) {}

    void failed(const fileops::Failure& failure) override {
        std::fprintf(stderr, "%s: %s\n", failure.path.c_str(), fileops::failure_cause(failure).c_str());
    }
    void progress(const fileops::Progress& progress) override {
        if (!report_) return;
        // What the default wex.ini's show-progress is given: a name and
        // counts, made into text.
        std::string name = progress.directory ? *progress.directory + "/" + progress.name : progress.name;
        std::snprintf(line_, sizeof line_, "%llu of %llu %s %llu KiB", static_cast<unsigned long long>(progress.done),
                      static_cast<unsigned long long>(progress.total), name.c_str(),
                      static_cast<unsigned long long>(progress.bytes_done / 1024));
        if (first_ < 0) first_ = now_ms() - start_;
        ++reports_;
    }
    void finish() const {
        if (report_ && first_ >= 0) std::fprintf(stderr, "first progress after %lld ms, %d reports\n", first_, reports_);
    }

private:
    bool report_;
    long long start_;
    long long first_ = -1;
    int reports_ = 0;
    char line_[4096] = {};
};

int usage() {
    std::fprintf(stderr, "usage: file_ops_driver copy|move SOURCE... DESTINATION | delete PATH...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    std::string verb = argv[1];
    std::vector<std::string> paths(argv + 2, argv + argc);
    Driver driver(std::getenv("WEX_BENCH_PROGRESS") != nullptr);
    fileops::Summary summary;
    if (verb == "delete") {
        summary = fileops::delete_entries(paths, driver);
    } else if ((verb == "copy" || verb == "move") && paths.size() >= 2) {
        std::string destination = paths.back();
        paths.pop_back();
        summary = verb == "copy" ? fileops::copy_entries(paths, destination, driver)
                                 : fileops::move_entries(paths, destination, driver);
    } else {
        return usage();
    }
    driver.finish();
    return summary.count(fileops::Outcome::Done) == static_cast<int>(summary.outcomes.size()) ? 0 : 1;
}
