// Sizes and dates as texts: the forms the panels, the status line and the
// Lisp built-ins share.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "util/local_time.h"

namespace util {

// A size in at most six characters: the bytes up to 999,999, then
// mebibytes, gibibytes, tebibytes, pebibytes or exbibytes with three, two
// or one decimals (truncated), each unit taking over where the one below
// would need four digits: 0.953M, 99.99M, 100.0M, 0.976G, 10.00G, 1.000T.
std::string size_text(std::uint64_t size);

// The exact number of bytes with thousands grouped: 5,000,000,000.
std::string grouped_size_text(std::uint64_t size);

// The date column of a panel row, twelve characters: "Mar  5 09:05" for a
// time within the six months before now (and up to an hour after it),
// "Mar  5  2019" for any other; blanks for an unknown date (month 0).
std::string date_text(const LocalStamp& stamp, std::time_t when, std::time_t now);

// The narrow form, six characters: "09:05" on the day of now, "Mar  5"
// within the six months before, else the year.
std::string short_date_text(const LocalStamp& stamp, std::time_t when, std::time_t now);

// The full date and time: 2026-12-16 10:20:33.
std::string full_date_text(const LocalStamp& stamp);

}  // namespace util
