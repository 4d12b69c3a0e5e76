// The keyboard: one key at a time, waiting or not, as PC key codes (see
// keys.h). Typed text outside ASCII arrives as its code page 932 bytes, one
// key per byte, lead byte first.
#pragma once

#include "screen/keys.h"

namespace screen {

// Where keys come from: the terminal, or a script in tests.
class KeySource {
public:
    virtual ~KeySource() = default;
    // The next key code; with wait, blocks until there is one. kNoKey when
    // none is pending (no wait) or the input has ended (wait).
    virtual int next_key(bool wait) = 0;
    // The next key, waiting at most the time given: kTimedOut when none
    // came, kNoKey when the input has ended. Sources that cannot wait for
    // a time look once.
    virtual int next_key_within(int milliseconds) {
        (void)milliseconds;
        int key = next_key(false);
        return key == kNoKey ? kTimedOut : key;
    }
};

// What happens when the display changes its size (kResizeKey arrives):
// the program lays the screen out again. Null for nothing.
using ResizeHandler = void (*)();
void set_resize_handler(ResizeHandler handler);

// The source read_key and poll_key use (not owned); nullptr for none.
void set_key_source(KeySource* source);

// Waits for a key. kNoKey when the input has ended (the terminal went away,
// a key script ran out) or there is no source: callers treat it as "stop".
// A resize on the way is handed to the resize handler, and the wait goes on.
int read_key();
// As read_key, but waits at most the time given: kTimedOut when no key came.
int read_key_within(int milliseconds);
// A key typed ahead, without waiting; kNoKey when none is pending.
int poll_key();
// Throws away every key typed ahead.
void discard_type_ahead();

// Looks through the keys typed ahead, without waiting, for the key code
// (Ctrl-G for an interrupt) and takes it. Every other key stays and is
// delivered, in order, by the next read_key or poll_key.
bool take_typed_ahead(int code);

// The same for the keys that stop a long operation, Esc and Ctrl-G,
// among the keys held from earlier looks too; the first one found is
// taken, every other key stays.
bool take_stop_key();

// How many times read_key has been called: a command that waited for a key
// has been answered by the user since.
unsigned long key_wait_count();

}  // namespace screen
