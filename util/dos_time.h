// File times packed the DOS way, as the panels show and sort them.
//
// date: bits 15..9 year - 1980, bits 8..5 month (1..12), bits 4..0 day.
// time: bits 15..11 hour, bits 10..5 minute, bits 4..0 seconds / 2.
// The seven year bits hold 1980..2107; a year outside that range is pinned
// to its nearer end (month, day and time are kept).
#pragma once

#include <cstdint>
#include <ctime>

namespace util {

struct DosTimestamp {
    std::uint16_t date = 0;
    std::uint16_t time = 0;

    // date in the high half, time in the low half: later stamps compare larger.
    std::uint32_t combined() const { return (std::uint32_t{date} << 16) | time; }
};

constexpr int kDosFirstYear = 1980;
constexpr int kDosLastYear = 1980 + 127;

// Packs a broken-down time (tm_year counts from 1900, tm_mon from 0).
DosTimestamp pack_dos_timestamp(const std::tm& broken_down);

// The local time of a calendar time, packed; 1980-01-01 00:00 when the
// C library cannot convert it.
DosTimestamp dos_timestamp(std::time_t seconds);

}  // namespace util
