#include "app/interrupt_watch.h"

#include "screen/keyboard.h"

namespace app {

void InterruptWatch::command_started() {
    running_since_ = clock_();
    last_look_ = running_since_;
    waits_seen_ = screen::key_wait_count();
}

bool InterruptWatch::interrupt_requested() {
    std::int32_t now = clock_();
    if (screen::key_wait_count() != waits_seen_) {
        // The command read a key since the last look: its own computing
        // time starts again.
        waits_seen_ = screen::key_wait_count();
        running_since_ = now;
        return false;
    }
    // Differences of the wrapping millisecond clock, taken unsigned.
    auto since = [now](std::int32_t then) { return static_cast<std::uint32_t>(now) - static_cast<std::uint32_t>(then); };
    if (since(running_since_) < static_cast<std::uint32_t>(kInterruptGraceMs)) return false;
    if (since(last_look_) < static_cast<std::uint32_t>(kInterruptPollMs)) return false;
    last_look_ = now;
    return screen::take_typed_ahead(screen::K_CTRL_G);
}

}  // namespace app
