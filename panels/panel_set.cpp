#include "panels/panel_set.h"

#include <sys/stat.h>

#include <optional>

#include "panels/archive_directory.h"
#include "panels/panel_hooks.h"
#include "util/dbcs.h"
#include "util/encoding.h"
#include "util/path.h"

namespace panels {

namespace {

bool exists(const std::string& path) {
    struct stat status {};
    return stat(util::to_external(path).c_str(), &status) == 0;
}

// What the panel of the side leaves behind: its directory, and the
// remembered cursor entry stored for it.
struct LeftPanel {
    std::string path;
    std::string base;  // its nearest existing ancestor, for the archive check
    SortOrder order;   // the order the side shows, which a chosen one keeps
};

LeftPanel leave(PanelSet& set, int side) {
    LeftPanel left;
    std::unique_ptr<Directory>& panel = set.panels[side];
    if (!panel) return left;
    left.base = existing_ancestor(panel->getPath());
    std::string cursor_path;
    panel->getPathOnCursor(cursor_path);
    set.settings.store(panel->getPath(), cursor_path);
    left.path = panel->getPath();
    left.order = panel->order();
    panel.reset();
    return left;
}

// The panel for path, in the order the side had when it was chosen (a
// directory panel may start from the records given, at the start). When
// archive-p calls new_base an archive, the side shows an archive panel,
// keeping its listing (and the temporary directory) while it moves inside
// the same archive file; the names are compared as they are, since names
// differing in case are different files here. Any other panel ends the
// side's listing.
std::unique_ptr<Directory> open_panel(PanelSet& set, int side, const std::string& path, const std::string& new_base,
                                      const LeftPanel& left,
                                      const std::vector<DirectoryRecord>* records = nullptr) {
    std::unique_ptr<ArchiveListing>& listing = set.listings[side];
    const std::string& old_base = left.base;
    PanelHooks& hooks = set.panel_hooks();
    if (!hooks.archive_p(new_base)) {
        listing.reset();
        if (records) return std::make_unique<Directory>(path, *records, hooks);
        return std::make_unique<Directory>(path, left.order, hooks);
    }
    if (!listing || new_base != old_base) {
        listing.reset();
        CodePageSetting setting = hooks.archive_name_code_page();
        listing = std::make_unique<ArchiveListing>(new_base, archive_code_page(setting.text, setting.is_string));
    }
    return std::make_unique<ArchiveDirectory>(path, listing.get(), hooks, left.order);
}

// Coming up from a child directory puts the cursor on that child;
// otherwise on the entry remembered for path (nothing when never left).
// Going to the directory one is in (the root included) is no coming up.
std::optional<std::string> cursor_name(const DirectorySetting& settings, const std::string& path,
                                       const std::string& old_path) {
    std::string prefix = path;
    util::add_slash(prefix);
    if (old_path.size() > prefix.size() && util::has_prefix_ignore_case(old_path, prefix)) {
        std::size_t start = prefix.size();
        std::size_t end = old_path.find('/', start);
        return old_path.substr(start, end == std::string::npos ? std::string::npos : end - start);
    }
    return settings.lookup(path);
}

}  // namespace

std::string existing_ancestor(const std::string& path) {
    std::string copy = path;
    util::remove_slash(copy);
    while (copy.size() > 3) {
        if (exists(copy)) return copy;
        std::size_t part = util::file_name_part(copy);
        // A text ending in ':' has an empty last component: drop the ':'
        // itself, so every round shortens the text.
        copy.resize(part < copy.size() ? part : copy.size() - 1);
        util::remove_slash(copy);
    }
    return {};
}

int goPanel(PanelSet& set, int side, const std::string& path) {
    if (side != 0 && side != 1) return 0;
    // A hook asked while the panel reads or sorts must not pull it away.
    if (set.panels[side] && set.panels[side]->busy()) return 0;
    LeftPanel left = leave(set, side);
    std::string new_base = existing_ancestor(path);
    std::unique_ptr<Directory>& panel = set.panels[side];
    panel = open_panel(set, side, path, new_base, left);
    panel->setWindow(set.windows[side]);
    std::optional<std::string> name = cursor_name(set.settings, path, left.path);
    panel->setCursorByName(name ? name->c_str() : nullptr);
    panel->redraw();
    panel->setActive(1);
    return 0;
}

std::unique_ptr<Directory> openStartPanel(PanelSet& set, int side, const std::string& path,
                                          const std::vector<DirectoryRecord>* records) {
    return open_panel(set, side, path, existing_ancestor(path), LeftPanel(), records);
}

}  // namespace panels
