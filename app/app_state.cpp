/*
 * Turns a window number into a usable window, checking the range before indexing.
 */
#include "app/app_state.h"

namespace app {

screen::Window* AppState::window(int number) {
    if (number < 0 || number >= kWindowCount) return nullptr;
    screen::Window* w = window_table[static_cast<std::size_t>(number)].get();
    return w && w->text() ? w : nullptr;
}

}  // namespace app
