#include "screen/keyboard.h"

namespace screen {

namespace {
KeySource* current_source = nullptr;
}

void set_key_source(KeySource* source) { current_source = source; }
KeySource* key_source() { return current_source; }

int read_key() { return current_source ? current_source->next_key(true) : kNoKey; }
int poll_key() { return current_source ? current_source->next_key(false) : kNoKey; }

void discard_type_ahead() {
    // Bounded so that a source that never runs dry cannot hold the caller.
    for (int i = 0; i < 4096 && poll_key() != kNoKey; ++i) {
    }
}

}  // namespace screen
