// The archivers of each archive type and the argument vectors that list and
// extract with them. Every argument is one vector element; no shell ever
// sees a byte of a path or a member name.
//
// The archive itself is never named on a command line: wex opens it and
// hands it to the archiver as descriptor 3, named /dev/fd/3. A name such
// as "x[1].zip" would otherwise be taken as a wildcard by unzip, and one
// beginning with '-' as an option.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace panels {

enum class ArchiveType { None, Lha, Zip, Tar };

// From the end of the path, ignoring case: .lzh .lha, .zip, .tar .tgz
// .tar.gz .tar.bz2 .tar.xz.
ArchiveType archive_type(std::string_view path);

// The descriptor number the archive has in the archiver, and its name there.
constexpr int kArchiveDescriptor = 3;
constexpr const char* kArchiveName = "/dev/fd/3";

// The command that prints the listing; empty for ArchiveType::None.
std::vector<std::string> list_command(ArchiveType type);

// The commands extracting the given members (names as the archiver lists
// them, system encoding) into directory (system encoding). Long member
// lists are spread over several commands so that no command line exceeds
// the kernel's limit. Empty for ArchiveType::None or no members.
std::vector<std::vector<std::string>> extract_commands(ArchiveType type, const std::string& directory,
                                                       const std::vector<std::string>& members);

// A member name as an unzip pattern matching only that name: each of
// [ ] * ? \ gets a '\' before it, and so does a leading '-' so that the
// name is never read as an option.
std::string unzip_literal(std::string_view name);

}  // namespace panels
