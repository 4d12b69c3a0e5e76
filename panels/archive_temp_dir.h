// The private directory an archive's members are extracted into.
#pragma once

#include <string>

namespace panels {

// Makes a new directory named #wex followed by six random characters, with
// mkdtemp (mode 0700: only the user can enter it), under $TMPDIR, or under
// /tmp when TMPDIR is unset, not absolute or unusable. The path in the system
// encoding; empty when no directory could be made.
std::string make_archive_temp_dir();

}  // namespace panels
