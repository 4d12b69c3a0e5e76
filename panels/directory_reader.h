// Reading one directory of the file system: every record with the
// attribute bits, size and modification time the panels show.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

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

}  // namespace panels
