#include "screen/keyboard.h"

#include <deque>

namespace screen {

namespace {

// Bounds every drain of the source, so that a source that never runs dry
// cannot hold the caller.
constexpr int kMaxDrain = 4096;

KeySource* current_source = nullptr;
// Keys taken from the source while looking for one code; read first.
std::deque<int> held_keys;
unsigned long waits = 0;

int take_held() {
    int key = held_keys.front();
    held_keys.pop_front();
    return key;
}

}  // namespace

void set_key_source(KeySource* source) {
    current_source = source;
    held_keys.clear();
}
KeySource* key_source() { return current_source; }

int read_key() {
    ++waits;
    if (!held_keys.empty()) return take_held();
    return current_source ? current_source->next_key(true) : kNoKey;
}

int poll_key() {
    if (!held_keys.empty()) return take_held();
    return current_source ? current_source->next_key(false) : kNoKey;
}

void discard_type_ahead() {
    held_keys.clear();
    for (int i = 0; i < kMaxDrain && poll_key() != kNoKey; ++i) {
    }
}

bool take_typed_ahead(int code) {
    if (!current_source) return false;
    bool found = false;
    for (int i = 0; i < kMaxDrain; ++i) {
        int key = current_source->next_key(false);
        if (key == kNoKey) break;
        if (key == code && !found) found = true;
        else held_keys.push_back(key);
    }
    return found;
}

bool take_stop_key() {
    for (auto at = held_keys.begin(); at != held_keys.end(); ++at) {
        if (*at == K_ESC || *at == K_CTRL_G) {
            held_keys.erase(at);
            return true;
        }
    }
    if (!current_source) return false;
    for (int i = 0; i < kMaxDrain; ++i) {
        int key = current_source->next_key(false);
        if (key == kNoKey) break;
        if (key == K_ESC || key == K_CTRL_G) return true;
        held_keys.push_back(key);
    }
    return false;
}

unsigned long key_wait_count() { return waits; }

}  // namespace screen
