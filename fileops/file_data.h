// Copying the contents of one regular file into another, both open.
//
// The fastest way the kernel offers is taken: a reflink (FICLONE), where
// the file systems share blocks; else copy_file_range, which copies inside
// the kernel; else read and write through a buffer. Holes of a sparse file
// (fewer blocks than its size needs) stay holes: only the data between
// them (SEEK_DATA, SEEK_HOLE) is copied and the size is set at the end.
// What a pair of devices refused once is not tried again.
//
// The copy goes in pieces of kCopyPiece bytes; between them the operation
// is asked whether to go on and shown the bytes done. A file that turns
// out longer or shorter than its status said fails: the copy would not be
// the file.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <set>
#include <utility>

#include "fileops/entry_status.h"
#include "fileops/failure.h"

namespace fileops {

class Operation;

constexpr std::size_t kCopyPiece = 8u << 20;
constexpr std::size_t kBufferSize = 256u << 10;

// What the kernel refused for a pair of devices, and the buffer of the
// slow path: one per operation.
class FastPaths {
public:
    bool clone_refused(dev_t from, dev_t to) const { return no_clone_.count({from, to}) != 0; }
    void refuse_clone(dev_t from, dev_t to) { no_clone_.insert({from, to}); }
    bool range_refused(dev_t from, dev_t to) const { return no_range_.count({from, to}) != 0; }
    void refuse_range(dev_t from, dev_t to) { no_range_.insert({from, to}); }
    char* buffer();

private:
    std::set<std::pair<dev_t, dev_t>> no_clone_;
    std::set<std::pair<dev_t, dev_t>> no_range_;
    std::unique_ptr<char[]> buffer_;
};

struct DataResult {
    Problem problem = Problem::System;
    int error = 0;             // errno when problem is System; 0 and System: success
    bool target_side = false;  // the error came from writing
    bool stopped = false;      // the operation was stopped in the middle

    bool ok() const { return problem == Problem::System && error == 0 && !stopped; }
};

// from: the source (status as read from it), to: an empty new file on
// device target_device.
DataResult copy_file_data(int from, const EntryStatus& source, int to, dev_t target_device, Operation& operation,
                          FastPaths& paths);

}  // namespace fileops
