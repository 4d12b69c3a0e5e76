// Ctrl-G stops a command that computes for too long (an endless while, a
// runaway recursion). The evaluator asks this watch now and then (see
// lisp/interrupt.h); the watch looks at the keyboard only
// - once the command has run for kInterruptGraceMs since it started or
//   since it last waited for a key, so that keys typed ahead for get-key or
//   read-line are theirs, and
// - at most every kInterruptPollMs, so that a long computation does not
//   turn into a stream of terminal reads.
// Other keys found while looking are kept for the command's next read.
#pragma once

#include <cstdint>

#include "lisp/interrupt.h"
#include "util/clock.h"

namespace app {

constexpr std::int32_t kInterruptGraceMs = 1000;
constexpr std::int32_t kInterruptPollMs = 50;

class InterruptWatch : public lisp::InterruptSource {
public:
    using Clock = std::int32_t (*)();
    InterruptWatch() = default;
    explicit InterruptWatch(Clock clock) : clock_(clock) {}

    // A command starts now.
    void command_started();
    bool interrupt_requested() override;

private:
    Clock clock_ = util::clock_ms;
    std::int32_t running_since_ = 0;  // the command's start or its last wait for a key
    std::int32_t last_look_ = 0;
    unsigned long waits_seen_ = 0;
};

}  // namespace app
