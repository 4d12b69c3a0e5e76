// DirectorySetting: for every directory a panel has left, the entry the
// cursor was on, so that coming back puts the cursor there again. Keys are
// compared ignoring ASCII letter case.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>

namespace panels {

class DirectorySetting {
public:
    // Remembers cursorPath (a full path, empty for an empty panel) for directory.
    void store(const std::string& directory, const std::string& cursorPath);
    // The name to put the cursor on when directory is shown again: the last
    // component of the remembered path, ".." when the given text is longer
    // than the remembered path, nothing when the directory was never left.
    std::optional<std::string> lookup(const std::string& directory) const;

private:
    static std::string key(const std::string& directory);  // normalised, case folded
    std::unordered_map<std::string, std::string> cursor_paths_;
};

}  // namespace panels
