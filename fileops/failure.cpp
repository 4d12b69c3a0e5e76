/*
 * Puts a Failure into words; the error number matters only for Problem::System.
 */
#include "fileops/failure.h"

#include <cstring>

namespace fileops {

std::string failure_cause(const Failure& failure) {
    switch (failure.problem) {
    // Copied into the returned string at once, since a later strerror call may overwrite its text.
    case Problem::System: return std::strerror(failure.error);
    case Problem::SameFile: return "source and target are the same file";
    case Problem::IntoItself: return "cannot put a directory into itself";
    case Problem::MountPoint: return "another file system is mounted there (not crossed)";
    case Problem::ReplaceDirectory: return "a directory of that name exists";
    case Problem::ReplaceByDirectory: return "a non-directory of that name exists";
    case Problem::ChangedSize: return "the file changed size while it was copied";
    case Problem::EntryChanged: return "it was replaced while it was copied";
    case Problem::TreeMoved: return "the directory was moved while it was worked on";
    case Problem::NotADirectory: return "the destination is not a directory";
    case Problem::SourceKept: return "kept, since not all of it could be moved";
    }
    // The switch has no default, so a compiler can warn of a Problem without a phrase; a value
    // outside the enumeration gives an empty string.
    return {};
}

}  // namespace fileops
