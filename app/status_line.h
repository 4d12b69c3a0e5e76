// The status line: under the panels, what the active panel's cursor entry
// is (its whole name, and where a link points), its size and modification
// time to the second, and what the panel holds and how much room its file
// system has left. It is drawn from the panel's state once per picture,
// only when that state changed (see screen::set_frame_hook), so a burst of
// cursor moves costs one status line.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace panels {
class Directory;
}
namespace screen {
class Window;
}

namespace app {

struct AppState;

// The texts of the status line for a width: row 0 holds the name, row 1
// the facts; with one row, the name and as many facts as fit. Exposed for
// tests.
struct StatusTexts {
    std::string name;   // "name" or "name -> target"
    std::string facts;  // size, time, totals, free space, laid out in `width`
};
StatusTexts status_texts(panels::Directory& panel, int width, int rows);

class StatusLine {
public:
    // Draws the status line into the window when the active panel changed
    // since it was last drawn (or always, with force).
    void refresh(AppState& state, bool force = false);

private:
    const panels::Directory* panel_ = nullptr;
    std::uint64_t changes_ = 0;
    int width_ = 0;
    int rows_ = 0;
    const screen::Window* window_ = nullptr;
};

}  // namespace app
