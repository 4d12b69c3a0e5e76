// Reading one directory of the file system: every record with the
// attribute bits, size and DOS-packed modification time the panels show.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace panels {

struct DirectoryRecord {
    std::string name;  // internal encoding
    std::int64_t size = 0;
    unsigned attribute = 0;
    std::uint16_t date = 0;
    std::uint16_t time = 0;
};

// Calls visit for every record of the directory at path (internal
// encoding), "." and ".." included, in the order the system returns them.
// False when the directory cannot be opened. Nothing is opened but the
// directory itself, so fifos and devices in it never block; a record whose
// status cannot be read is listed with the bits of a dangling link. expect,
// when given, learns the number of records before the first visit.
bool read_directory(const std::string& path, const std::function<void(const DirectoryRecord&)>& visit,
                    const std::function<void(std::size_t)>& expect = nullptr);

// Starts reading the directory at path (internal encoding) on a thread of
// its own while the program sets itself up: its names, and its records
// looked at as read_directory does. The next read_directory takes what it
// found when it reads the same path, instead of reading again; the hooks
// still run then, in the reading program. A read of another path, or
// drop_early_read, ends it unused. Whoever starts one must drop it when
// what the directory holds may have changed since (and before exiting).
void start_early_read(const std::string& path);
void drop_early_read();
// Returns once the early read has read every name (for tests).
void wait_for_early_read();

}  // namespace panels
