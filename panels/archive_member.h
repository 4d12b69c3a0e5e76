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
#include "util/encoding.h"

namespace panels {

struct ArchiveMember {
    FileEntry entry;        // name: the member path shown, '/' separators, a trailing '/' for a directory member
    std::string raw;        // the member's name for the archiver, as it listed it
    std::string link_raw;   // a hard link: the member holding its data, as listed; empty otherwise
    bool encrypted = false; // never extracted: no password can be asked
};

// Names read in code page 932, the default of archive-name-code-page.
const util::CodePageNames& default_code_page();

// The listed name in the internal encoding, read as its encoding says
// (names without a UTF-8 flag in codePage), DOS-era separators made '/'.
std::string internal_member_name(const ListedMember& member,
                                 const util::CodePageNames& codePage = default_code_page());

// The path a member is shown under (internal encoding), or empty when it is
// never listed.
std::string shown_member_name(const ListedMember& member, const util::CodePageNames& codePage = default_code_page());

// True for a name (internal encoding) that is absolute or has a ".."
// component.
bool escapes_directory(std::string_view name);

// The members to keep, in byte order of their shown names; of members
// shown under the same name the one listed last stays (as an archiver
// extracts last what it lists last).
std::vector<ArchiveMember> make_members(std::vector<ListedMember> listed,
                                        const util::CodePageNames& codePage = default_code_page());

// "." components and empty ones dropped from a path ('/' separators), a
// trailing '/' kept: where an archiver puts a member it lists as name.
std::string without_dot_components(std::string_view name);

}  // namespace panels
