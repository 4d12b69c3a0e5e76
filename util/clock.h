// A millisecond clock for measuring elapsed time.
#pragma once

#include <cstdint>

namespace util {

// Milliseconds of a monotonic clock; the difference of two readings is the
// elapsed time (wraps like any 32-bit counter).
std::int32_t clock_ms();

}  // namespace util
