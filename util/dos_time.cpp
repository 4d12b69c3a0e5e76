/*
 * Packs calendar times into two 16-bit DOS fields, pinning each part to its range so that none
 * spills into its neighbour's bits.
 */
#include "util/dos_time.h"

#include <algorithm>

namespace util {

namespace {

std::uint16_t bits(int value, int low, int high) {
    return static_cast<std::uint16_t>(std::clamp(value, low, high));
}

}  // namespace

DosTimestamp pack_dos_timestamp(const std::tm& t) {
    int year = std::clamp(t.tm_year + 1900, kDosFirstYear, kDosLastYear) - kDosFirstYear;
    DosTimestamp stamp;
    // Year 2000, month 3, day 5 gives 20 << 9 | 3 << 5 | 5 = 10341.
    stamp.date = static_cast<std::uint16_t>(bits(year, 0, 127) << 9 | bits(t.tm_mon + 1, 1, 12) << 5 |
                                            bits(t.tm_mday, 1, 31));
    // A leap second (60) halves to 30, which still fits the five bits.
    stamp.time = static_cast<std::uint16_t>(bits(t.tm_hour, 0, 23) << 11 | bits(t.tm_min, 0, 59) << 5 |
                                            bits(t.tm_sec, 0, 61) / 2);
    return stamp;
}

DosTimestamp dos_timestamp(std::time_t seconds) {
    std::tm local{};
    if (!localtime_r(&seconds, &local)) {
        // Starts again from zeros, so month 0 and day 1 make January 1st at midnight.
        local = std::tm{};
        local.tm_year = kDosFirstYear - 1900;
        local.tm_mday = 1;
    }
    return pack_dos_timestamp(local);
}

}  // namespace util
