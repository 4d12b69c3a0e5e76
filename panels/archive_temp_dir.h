// The private directory an archive's members are extracted into, and the
// way through it: never along a symbolic link that an extraction made.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace panels {

// Makes a new directory named #wex followed by six random characters, with
// mkdtemp (mode 0700: only the user can enter it), under $TMPDIR, or under
// /tmp when TMPDIR is unset, not absolute or unusable. The path in the system
// encoding; empty when no directory could be made.
std::string make_archive_temp_dir();

// The components of a relative path ('/' separators), "" and "." left out.
std::vector<std::string> path_components(std::string_view path);

// Opens the directory that parts name below the open directory root,
// passing no symbolic link and nothing but directories; with create,
// missing directories on the way are made (mode 0700). -1 on failure, with
// errno ENOENT when a part does not exist (and create is false); a ".."
// part always fails (EINVAL).
int open_directory_below(int root, const std::vector<std::string>& parts, bool create);

// Opens path (system encoding) as a directory that is no symbolic link;
// -1 on failure.
int open_directory(const std::string& path);

}  // namespace panels
