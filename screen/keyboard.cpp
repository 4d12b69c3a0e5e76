#include "screen/keyboard.h"

#include <deque>

namespace screen {

namespace {

// Bounds every drain of the source, so that a source that never runs dry
// cannot hold the caller.
constexpr int kMaxDrain = 4096;

// The keyboard is the terminal's, one per process as the screen is: its
// state belongs to this module, as the screen's belongs to screen.cpp.
KeySource* current_source = nullptr;
ResizeHandler resize_handler = nullptr;
// Keys taken from the source while looking for one code; read first.
std::deque<int> held_keys;
unsigned long waits = 0;

int take_held() {
    int key = held_keys.front();
    held_keys.pop_front();
    return key;
}

// True for a resize, which is handled here and is no key for the caller.
bool handled_resize(int key) {
    if (key != kResizeKey) return false;
    if (resize_handler) resize_handler();
    return true;
}

int next_from_source(bool wait) {
    if (!held_keys.empty()) return take_held();
    return current_source ? current_source->next_key(wait) : kNoKey;
}

}  // namespace

void set_resize_handler(ResizeHandler handler) { resize_handler = handler; }

void set_key_source(KeySource* source) {
    current_source = source;
    held_keys.clear();
}

int read_key() {
    ++waits;
    for (;;) {
        int key = next_from_source(true);
        if (!handled_resize(key)) return key;
    }
}

int read_key_within(int milliseconds) {
    ++waits;
    for (;;) {
        int key = !held_keys.empty() ? take_held()
                  : current_source  ? current_source->next_key_within(milliseconds)
                                    : kNoKey;
        if (!handled_resize(key)) return key;
    }
}

int poll_key() {
    for (;;) {
        int key = next_from_source(false);
        if (!handled_resize(key)) return key;
    }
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
