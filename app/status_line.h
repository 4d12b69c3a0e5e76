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

#include "panels/directory.h"
#include "util/local_time.h"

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

// What the panel holds and has room for, as the status line says it.
struct PanelPieces {
    std::string totals;  // "12 files, 3 dirs: 4.71G" or "2 of 15 marked: 8.500M"
    std::string room;    // "3.203G free", or empty when not known
};
PanelPieces panel_pieces(panels::Directory& panel);
StatusTexts status_texts(panels::Directory& panel, int width, int rows, const PanelPieces& pieces);

class StatusLine {
public:
    // Draws the status line into the window when the active panel changed
    // since it was last drawn (or always, with force).
    void refresh(AppState& state, bool force = false);
    // The same for a panel and a window of the caller's.
    void refresh(panels::Directory* panel, screen::Window* window, bool force = false);

private:
    // The panel's pieces change only with its entries and marks: kept.
    const PanelPieces& pieces_of(panels::Directory& panel);
    // Shows text in the row, where `shown` is what it shows now; text is
    // left with what was shown (its room is used again).
    void draw_row(screen::Window& window, int row, std::string& text, std::string& shown, bool force);

    // All that the facts row is made from.
    struct FactsKey {
        enum Kind { kNoEntry, kFile, kDirectory, kParent };
        Kind kind = kNoEntry;
        std::int64_t size = 0;
        util::LocalStamp time;
        std::uint64_t pieces = 0;  // which pieces_ were made
        int width = 0;
        bool operator==(const FactsKey&) const = default;
    };
    FactsKey facts_key(const panels::FileEntry* entry, int width) const;

    const panels::Directory* pieces_panel_ = nullptr;
    panels::PanelTotals pieces_totals_;
    std::int64_t pieces_free_ = -1;
    PanelPieces pieces_;
    std::uint64_t pieces_made_ = 0;
    FactsKey shown_facts_key_;
    const panels::Directory* panel_ = nullptr;
    std::uint64_t changes_ = 0;
    int width_ = 0;
    int rows_ = 0;
    const screen::Window* window_ = nullptr;
    std::string next_name_;    // the name row being made
    std::string shown_name_;   // what the rows show now
    std::string shown_facts_;
};

}  // namespace app
