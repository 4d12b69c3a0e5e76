// A file time as the panels show it: the local date and time with the
// full year, kept beside the exact modification time.
#pragma once

#include <cstdint>
#include <ctime>

namespace util {

struct LocalStamp {
    std::int16_t year = 1970;  // the full year, any century
    std::uint8_t month = 1;    // 1..12; 0 when unknown (an archive member without a date)
    std::uint8_t day = 1;      // 1..31
    std::uint8_t hour = 0;
    std::uint8_t minute = 0;
    std::uint8_t second = 0;   // 0..60

    bool operator==(const LocalStamp&) const = default;
};

// A file's modification time: exact, and as the local date and time.
struct FileTime {
    std::int64_t nanoseconds = 0;  // since 1970
    LocalStamp local;
};

// The local time of a calendar time; 1970-01-01 00:00:00 when the C
// library cannot convert it.
LocalStamp local_stamp(std::time_t seconds);

// The calendar time of a local date and time (mktime); fields out of range
// are taken as mktime takes them.
std::time_t calendar_time(const LocalStamp& stamp);

// Nanoseconds since 1970 from seconds and nanoseconds, pinned to what 64 bits hold.
std::int64_t nanoseconds(std::int64_t seconds, long nanos);

}  // namespace util
