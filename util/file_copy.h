// Copying one file's data, extended attributes and access and
// modification times onto another (created or replaced), following
// symbolic links on both sides.
//
// The destination is opened without truncation and compared with the
// source first: when both name the same file (same device and inode, by any
// spelling or link) nothing is written. Data moves in blocks of
// kCopyBlockSize; a short write is continued, and a failing one ends the
// copy.
#pragma once

#include <cstddef>
#include <string>

namespace util {

constexpr std::size_t kCopyBlockSize = 16384;

enum class CopyStep {
    Done,
    OpenSource,    // errors of these steps name the source
    ReadSource,
    SameFile,      // source and destination are one file (error 0)
    OpenDestination,  // errors of these steps name the destination
    WriteDestination,
    SetTimes,
    CloseDestination,
    Attributes,    // an extended attribute could not be read or written
};

struct CopyResult {
    CopyStep failed = CopyStep::Done;
    int error = 0;  // errno of the failing step
    bool ok() const { return failed == CopyStep::Done; }
    bool names_source() const { return failed == CopyStep::OpenSource || failed == CopyStep::ReadSource; }
};

// Paths in the system encoding.
CopyResult copy_file(const std::string& source, const std::string& destination);

// Copies every extended attribute of one open file to another. A file
// system without them, or a namespace other than user.* that this process
// may not write, is skipped. errno is set on failure.
bool copy_extended_attributes(int from, int to);

}  // namespace util
