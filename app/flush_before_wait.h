// Keys for a program that groups its screen output: each command's drawing
// reaches the display as one update when the command ends, so a command
// that stops to wait for a key (get-key, read-line) must first show what it
// drew so far. This key source does that before every wait.
#pragma once

#include "screen/backend.h"
#include "screen/keyboard.h"
#include "screen/screen.h"

namespace app {

class FlushBeforeWait : public screen::KeySource {
public:
    FlushBeforeWait(screen::KeySource& keys, screen::VideoBackend& display) : keys_(keys), display_(display) {}

    int next_key(bool wait) override {
        if (wait) show();
        return keys_.next_key(wait);
    }
    int next_key_within(int milliseconds) override {
        show();
        return keys_.next_key_within(milliseconds);
    }

private:
    // Through the screen, so that what follows the state of the program
    // (the status line) is drawn first.
    void show() {
        if (screen::scr_is_open()) screen::scr_flush();
        else display_.flush();
    }

public:

private:
    screen::KeySource& keys_;
    screen::VideoBackend& display_;
};

}  // namespace app
