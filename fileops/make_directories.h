// Making a directory with every missing directory above it, as mkdir -p
// does, one component at a time relative to the one before, so that the
// path may be as long as the file system allows.
#pragma once

#include <sys/types.h>

#include <string>

namespace fileops {

struct MadeDirectories {
    int error = 0;          // 0: made; EEXIST when every component existed already
    std::string failed_at;  // the path up to the component that failed
    std::string first_made; // the path up to the first component made
};

// path in the system encoding; mode as for mkdir (the umask applies).
MadeDirectories make_directories(const std::string& path, mode_t mode = 0777);

}  // namespace fileops
