// A millisecond clock for measuring elapsed time.
#pragma once

#include <cstdint>

namespace util {

// Milliseconds of a monotonic clock; the difference of two readings is the
// elapsed time (wraps like any 32-bit counter).
std::int32_t clock_ms();

// The same from the kernel's coarse clock: a few milliseconds of
// resolution, but cheap enough to read after every screen operation.
std::int32_t clock_coarse_ms();

}  // namespace util
