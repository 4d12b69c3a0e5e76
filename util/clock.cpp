/*
 * Reads two monotonic clocks through one helper that folds seconds and nanoseconds into a
 * millisecond count.
 */
#include "util/clock.h"

#include <time.h>

namespace util {

namespace {

std::int32_t milliseconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    auto ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
    // Keeps the low 32 bits, so the count repeats after about 49.7 days.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(ms));
}

}  // namespace

std::int32_t clock_ms() { return milliseconds(CLOCK_MONOTONIC); }
std::int32_t clock_coarse_ms() { return milliseconds(CLOCK_MONOTONIC_COARSE); }

}  // namespace util
