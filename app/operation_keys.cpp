/*
 * Hands the stop check and the display flush straight to the screen layer.
 */
#include "app/operation_keys.h"

#include "screen/keyboard.h"
#include "screen/screen.h"

namespace app {

bool OperationKeys::stop_typed() {
    return screen::take_stop_key();
}

void OperationKeys::show_now() { screen::scr_flush(); }

}  // namespace app
