// Reading one directory of the file system: every record with the
// attribute bits, size and modification time the panels show.
// Plain and synchronous: the names are listed, then each record is looked
// at (fstatat, and the stored attribute bits unless the directory's
// attribute memory knows there are none), then the records are visited.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "util/local_time.h"

namespace panels {

struct DirectoryRecord {
    std::string name;  // internal encoding
    std::int64_t size = 0;
    unsigned attribute = 0;
    util::FileTime time;
    bool link = false;  // a symbolic link
};

// Calls visit for every record of the directory at path (internal
// encoding), "." and ".." included, in the order the system returns them.
// False when the directory cannot be opened. Nothing is opened but the
// directory itself, so fifos and devices in it never block; a record whose
// status cannot be read is listed with the bits of a dangling link. expect,
// when given, learns the number of records before the first visit.
bool read_directory(const std::string& path, const std::function<void(const DirectoryRecord&)>& visit,
                    const std::function<void(std::size_t)>& expect = nullptr);

// Every record of the directory at path, as read_directory visits them,
// into records; false when the directory cannot be opened.
bool list_directory(const std::string& path, std::vector<DirectoryRecord>& records);

// The path in the system encoding of the directory at path (internal
// encoding), ending in '/' (empty for an empty path).
std::string listing_path(const std::string& path);

}  // namespace panels
