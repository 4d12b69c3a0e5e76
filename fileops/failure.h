// Why an entry could not be copied, moved or deleted: a system call's
// error, or a rule of the operations themselves.
#pragma once

#include <string>

namespace fileops {

enum class Problem {
    System,               // error holds the errno of the failing call
    SameFile,             // source and target are one file
    IntoItself,           // a directory into itself or below itself
    MountPoint,           // another file system inside the tree: not crossed
    ReplaceDirectory,     // an existing directory would be replaced by a non-directory
    ReplaceByDirectory,   // an existing non-directory would be replaced by a directory
    ChangedSize,          // the file grew or shrank while it was copied
    EntryChanged,         // the name was given to another file while it was worked on
    TreeMoved,            // a directory moved away while the walk was inside it
    NotADirectory,        // several entries, and the destination is no directory
    SourceKept,           // a move left its source: not everything was copied
};

struct Failure {
    std::string path;  // the entry concerned (system encoding)
    Problem problem = Problem::System;
    int error = 0;
};

// The cause in words: the C library's text for a system error, a short
// English phrase otherwise (system encoding, as strerror answers).
std::string failure_cause(const Failure& failure);

}  // namespace fileops
