// The entries an operation is given by path. The path's directories are
// followed as the user wrote them; the last name never is: a link given
// is a link. Consecutive entries of one directory share its descriptor.
#pragma once

#include <string>

#include "fileops/entry_copy.h"
#include "fileops/unique_fd.h"

namespace fileops {

struct TopEntry {
    int parent_fd = -1;       // borrowed from the ParentDirectory that opened it
    std::string parent_path;  // for progress
    std::string name;
    std::string path;         // as given, without trailing '/'
    EntryStatus status;

    EntryRef ref() const { return EntryRef{parent_fd, name.c_str(), status, path}; }
};

// The last directory opened for a top entry, kept for the next one.
class ParentDirectory {
public:
    // Opens path's entry. False with errno set: EINVAL for "/", "." and
    // ".." themselves, which no operation takes.
    bool open(const std::string& path, TopEntry& entry);

private:
    std::string path_;
    UniqueFd fd_;
};

// path without trailing separators ("/" stays), and its last component.
std::string without_trailing_slash(const std::string& path);
std::string last_name(const std::string& path);

}  // namespace fileops
