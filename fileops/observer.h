// What a running file operation asks and tells: the questions go to the
// caller (the init file decides how to ask), as do the failures, the
// progress and whether to stop.
#pragma once

#include <cstdint>
#include <string>

#include "fileops/failure.h"

namespace fileops {

// An answer to a question. All and None answer this one and every later
// one of the same operation; Stop ends the operation.
enum class Decision { Yes, No, All, None, Stop };

struct Progress {
    bool counting = false;            // still counting the entries: total is not known yet
    std::uint64_t done = 0;           // entries finished (files, links, directories ...)
    std::uint64_t total = 0;
    const std::string* directory = nullptr;  // where the current entry lies (may be null)
    const char* name = "";                  // the current entry
    std::uint64_t bytes_done = 0;     // of the current file, while its data is copied
    std::uint64_t bytes_total = 0;
};

class OperationObserver {
public:
    virtual ~OperationObserver() = default;
    // An existing target that the source would replace (never a directory
    // meeting a directory: those are merged).
    virtual Decision overwrite(const std::string& /*source*/, const std::string& /*target*/) { return Decision::No; }
    // Before a top-level directory is deleted with everything in it.
    virtual Decision delete_directory(const std::string& /*path*/) { return Decision::Yes; }
    virtual void failed(const Failure& failure) = 0;
    // At most every kProgressIntervalMs, once the operation has run that long.
    virtual void progress(const Progress& /*progress*/) {}
    // Asked at most every kStopCheckIntervalMs: true stops the operation
    // cleanly (a partial file removed, the rest left as it is).
    virtual bool stop_requested() { return false; }
};

constexpr int kProgressIntervalMs = 100;
constexpr int kStopCheckIntervalMs = 50;

}  // namespace fileops
