// Files of per-user state (prompt histories): kept in $XDG_STATE_HOME/wex,
// else ~/.local/state/wex, written aside and renamed into place so that a
// reader never sees half a file, and read leniently by their users.
#pragma once

#include <optional>
#include <string>

namespace util {

// The folder (system encoding), made with its parents when missing (mode
// 0700); empty when there is no home to put it in or it cannot be made.
std::string state_folder();

// The whole content of a state file; nothing when it does not exist or
// cannot be read (so a broken file is the same as none), or is larger than
// most_bytes.
std::optional<std::string> read_state_file(const std::string& name, std::size_t most_bytes);

// Writes the content to a new file beside the state file and renames it
// over the old one. False when any step failed; the old file then stays.
bool write_state_file(const std::string& name, const std::string& content);

}  // namespace util
