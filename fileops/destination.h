// Where a copy or move goes, from the text the user gave: an existing
// directory (links followed: it is what the user named) receives the
// entries under their own names; a single entry may instead be given a
// new name, in an existing directory.
//
// The directory and every directory above it, by device and inode, are
// what "into itself" is decided on: a directory is never copied or moved
// into itself or below itself, whatever path, link or bind mount leads
// there.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "fileops/entry_status.h"
#include "fileops/failure.h"
#include "fileops/unique_fd.h"

namespace fileops {

struct Destination {
    UniqueFd directory;
    std::string path;       // of the directory
    EntryStatus status;     // of the directory
    std::string new_name;   // set: the only entry gets this name
    std::vector<FileId> ancestors;  // the directory itself and all above it

    bool inside(FileId directory_id) const;
    // The target's name and path for an entry of that name.
    std::string target_name(const std::string& name) const { return new_name.empty() ? name : new_name; }
    std::string target_path(const std::string& name) const;
};

// For count entries. False, with why filled, when there is no usable
// destination.
bool open_destination(const std::string& text, std::size_t count, Destination& destination, Failure& why);

}  // namespace fileops
