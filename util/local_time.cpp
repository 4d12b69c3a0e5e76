/*
 * Converts between calendar seconds and local date fields through localtime_r and mktime, shifting
 * between the C library's years since 1900 and months from 0 and the stamp's full year and months
 * from 1.
 */
#include "util/local_time.h"

#include <algorithm>
#include <limits>

namespace util {

LocalStamp local_stamp(std::time_t seconds) {
    std::tm local{};
    LocalStamp stamp;
    if (!localtime_r(&seconds, &local)) return stamp;
    stamp.year = static_cast<std::int16_t>(std::clamp(local.tm_year + 1900, -32768, 32767));
    stamp.month = static_cast<std::uint8_t>(local.tm_mon + 1);
    stamp.day = static_cast<std::uint8_t>(local.tm_mday);
    stamp.hour = static_cast<std::uint8_t>(local.tm_hour);
    stamp.minute = static_cast<std::uint8_t>(local.tm_min);
    stamp.second = static_cast<std::uint8_t>(local.tm_sec);
    return stamp;
}

std::time_t calendar_time(const LocalStamp& stamp) {
    std::tm local{};
    local.tm_year = stamp.year - 1900;
    local.tm_mon = stamp.month - 1;
    local.tm_mday = stamp.day;
    local.tm_hour = stamp.hour;
    local.tm_min = stamp.minute;
    local.tm_sec = stamp.second;
    // A negative value makes mktime work out whether daylight saving time applies, which the stamp
    // does not record.
    local.tm_isdst = -1;
    return std::mktime(&local);
}

std::int64_t nanoseconds(std::int64_t seconds, long nanos) {
    constexpr std::int64_t kBillion = 1000000000;
    // One less than the quotient leaves room for nanos: the limit is 9223372035 seconds, and
    // 999999999 nanoseconds on top still fit.
    constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max() / kBillion - 1;
    if (seconds > kMost) return std::numeric_limits<std::int64_t>::max();
    if (seconds < -kMost) return std::numeric_limits<std::int64_t>::min();
    return seconds * kBillion + nanos;
}

}  // namespace util
