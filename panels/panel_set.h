// The two panels of the program and the replacement of a panel when its
// directory changes (goPanel).
#pragma once

#include <memory>
#include <string>

#include "panels/archive_listing.h"
#include "panels/directory.h"
#include "panels/directory_setting.h"

namespace screen {
class Window;
}

namespace panels {

struct PanelSet {
    // The archive each side shows, null while it shows none. Declared before
    // the panels, which point into them, so that the panels go first.
    std::unique_ptr<ArchiveListing> listings[2];
    std::unique_ptr<Directory> panels[2];  // 0 left, 1 right
    screen::Window* windows[2] = {};      // the panels' windows; not owned
    DirectorySetting settings;            // shared by both sides
    // What the panels made here ask (nullptr: no hooks); not owned, and
    // outlives them.
    PanelHooks* hooks = nullptr;

    PanelHooks& panel_hooks() { return hooks ? *hooks : no_hooks(); }
};

// The nearest existing ancestor of path (the path itself when it exists);
// roots are never tested. Empty when there is none.
std::string existing_ancestor(const std::string& path);

// Replaces panel `side` by a panel for path: remembers the cursor of the
// directory being left, asks archive-p about the nearest existing ancestor,
// places the cursor (the child one came up from, or the remembered entry),
// redraws and activates the new panel. The other panel is not touched.
int goPanel(PanelSet& set, int side, const std::string& path);

// The first panel of side, on path: an archive panel when archive-p calls
// the nearest existing ancestor an archive, as goPanel would make it, else
// a directory panel. No window, no cursor memory, nothing painted. A
// directory panel takes the records given, when given, instead of reading.
std::unique_ptr<Directory> openStartPanel(PanelSet& set, int side, const std::string& path,
                                          const std::vector<DirectoryRecord>* records = nullptr);

}  // namespace panels
