// What one record of a directory looks like to a panel: its attribute
// bits (the stored ones included), size and date. Each record costs two or
// three system calls of a few microseconds each, which dominates reading a
// large directory; the attribute memory spares one of them.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <cstddef>
#include <string>

#include "panels/attribute_memory.h"
#include "util/local_time.h"

namespace panels {

// One record as the panels show it; its name is the caller's.
struct RecordStatus {
    std::int64_t size = 0;
    unsigned attribute = 0;
    util::FileTime time;
    bool link = false;  // the record is a symbolic link (dangling or not)
};

// The local dates and times of the last modification times asked for,
// kept: records read together often share their time (an unpacked archive,
// a checkout), and the conversion to local time costs more than the rest of
// a record's bookkeeping. Such records come in the directory's own order,
// where a few times take turns, so a few are kept at once, each in the slot
// of its second. Lives for one reading.
class LocalTimeCache {
public:
    util::LocalStamp stamp(std::time_t seconds);

private:
    struct Slot {
        bool filled = false;
        std::time_t seconds = 0;
        util::LocalStamp stamp{};
    };
    std::array<Slot, 16> slots_{};
};

// How the reading of one record uses the directory's attribute memory.
struct Recall {
    const AttributeMemory* memory = nullptr;
    std::int64_t read_started = 0;  // memory_clock() as the reading began
    std::size_t position = 0;       // the record's place in the listing
    AttributeMemory::Entry kept;    // set: what to remember of it
    bool read_stored = false;       // set: user.wex.attrib was read
};

// What one record of the open directory `directory` looks like: its own
// status, its target's for a link, and user.wex.attrib (through links),
// unless recall's memory knows the record carries none. prefix is the
// directory's path in the system encoding, ending in '/', for kernels that
// can read the attribute only by full path. A record that vanished or
// cannot be looked at has the bits of a dangling link.
RecordStatus look_at_record(int directory, const char* name, const std::string& prefix, LocalTimeCache& times,
                            Recall* recall = nullptr);

// Reads user.wex.attrib by full path only, as kernels before 6.13 must
// (false goes back to trying the relative call); for tests of that route.
void read_stored_attributes_by_full_path(bool only);

}  // namespace panels
