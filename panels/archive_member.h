// The members of an archive as wex keeps them: the entry shown (its full
// member path in the internal encoding) and the name the archiver knows.
//
// What is never listed, and so never extracted:
// - a member whose name is absolute or has a ".." component ('/' and '\\'
//   both counting as separators here), which would land outside the
//   temporary directory;
// - a member below a member that is a symbolic link, whose extraction
//   would write through the link;
// - a member whose name is empty once "." components and repeated
//   separators are dropped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "panels/archive_line_parser.h"
#include "panels/file_entry.h"

namespace panels {

struct ArchiveMember {
    FileEntry entry;        // name: the member path shown, '/' separators, a trailing '/' for a directory member
    std::string raw;        // the member's name for the archiver (system encoding)
    std::string link_raw;   // a hard link: the member holding its data (system encoding); empty otherwise
};

// The path a member is shown under (internal encoding), or empty when it is
// never listed.
std::string shown_member_name(const ListedMember& member);

// True for a name (internal encoding) that is absolute or has a ".."
// component.
bool escapes_directory(std::string_view name);

// The members to keep, in byte order of their shown names; of members
// shown under the same name the one listed last stays (as an archiver
// extracts last what it lists last).
std::vector<ArchiveMember> make_members(std::vector<ListedMember> listed);

}  // namespace panels
