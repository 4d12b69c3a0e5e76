#include "app/operation_keys.h"

#include "screen/keyboard.h"
#include "screen/screen.h"

namespace app {

bool OperationKeys::stop_typed() {
    return screen::take_typed_ahead(screen::K_ESC) || screen::take_typed_ahead(screen::K_CTRL_G);
}

void OperationKeys::show_now() { screen::flush_now(); }

}  // namespace app
