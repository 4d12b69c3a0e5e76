// The archivers of each archive type and the argument vectors that list and
// extract with them. Every argument is one vector element; no shell ever
// sees a byte of a path or a member name.
//
// The archive itself is never named on a command line: wex opens it and
// hands it to the archiver as descriptor 3, named /dev/fd/3. A name such
// as "x[1].zip" would otherwise be taken as a pattern, and one beginning
// with '-' as an option.
//
// Which archiver reads what:
// - ZIP: 7z, which prints every name as the bytes stored and says which
//   names carry the UTF-8 flag and on which host the archive was made;
// - LHA and the formats only libarchive reads here (7z, RAR, ISO 9660,
//   cpio, zstd- and lz4-compressed tar): bsdtar, which converts LHA and
//   RAR names from the archive's code page;
// - tar, plain or compressed with gzip, bzip2 or xz: GNU tar.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace panels {

enum class ArchiveType { None, Lha, Zip, Tar, SevenZip, Rar, Iso, Cpio, ZstdTar, Lz4Tar };

// The program that lists and extracts a type.
enum class Archiver { None, SevenZip, Bsdtar, GnuTar };

// From the end of the path, ignoring case: .lzh .lha, .zip, .tar .tgz
// .tar.gz .tar.bz2 .tar.xz, .7z, .rar, .iso, .cpio, .tar.zst .tzst,
// .tar.lz4.
ArchiveType archive_type(std::string_view path);
Archiver archiver_of(ArchiveType type);

// The code page of names that an archive does not mark as UTF-8, unless
// the init file names another.
constexpr const char* kDefaultCodePage = "CP932";

// The descriptor number the archive has in the archiver, and its name there.
constexpr int kArchiveDescriptor = 3;
constexpr const char* kArchiveName = "/dev/fd/3";

// The locale the archiver runs in: "C" for GNU tar, which then prints
// names as stored; "C.UTF-8" for bsdtar and 7z, which read and convert
// names only in a UTF-8 locale.
const char* archiver_locale(ArchiveType type);

// The command that prints the listing; empty for ArchiveType::None.
// codePage: the code page of LHA and RAR names (a name iconv knows).
std::vector<std::string> list_command(ArchiveType type, const std::string& codePage = kDefaultCodePage);

// The commands extracting the given members (names as the archiver lists
// them) into directory (system encoding). Long member lists are spread over
// several commands so that no command line exceeds the kernel's limit.
// Empty for ArchiveType::None or no members.
std::vector<std::vector<std::string>> extract_commands(ArchiveType type, const std::string& directory,
                                                       const std::vector<std::string>& members,
                                                       const std::string& codePage = kDefaultCodePage);

// A member name as a bsdtar pattern matching only that name: each of
// [ ] * ? \ gets a '\' before it.
std::string bsdtar_literal(std::string_view name);

// True for a code page name that can be handed to an archiver as it is:
// letters, digits and - _ . only, at most 40 bytes.
bool plain_code_page_name(std::string_view name);

}  // namespace panels
