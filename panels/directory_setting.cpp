#include "panels/directory_setting.h"

#include "util/dbcs.h"
#include "util/path.h"

namespace panels {

namespace {

// The last component of a full path. Only '/' separates here: a Linux name
// may itself hold ':' or '\\'.
std::string last_component(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string DirectorySetting::key(const std::string& directory) {
    std::string key = directory;
    util::remove_slash(key);
    util::to_lower_dbcs(key);
    return key;
}

void DirectorySetting::store(const std::string& directory, const std::string& cursorPath) {
    cursor_paths_[key(directory)] = cursorPath;
}

std::optional<std::string> DirectorySetting::lookup(const std::string& directory) const {
    auto found = cursor_paths_.find(key(directory));
    if (found == cursor_paths_.end()) return std::nullopt;
    const std::string& cursor_path = found->second;
    // An empty panel was left: its parent entry is the place to come back to.
    if (directory.size() > cursor_path.size()) return std::string("..");
    return last_component(cursor_path);
}

}  // namespace panels
