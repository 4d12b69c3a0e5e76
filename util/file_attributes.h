// The DOS attribute bits of a file on Linux.
//
// A file's nature gives its bits: a directory (or a link to one) is
// kAttrDirectory, a file without owner write permission kAttrReadOnly, a
// name starting with '.' kAttrHidden, anything neither a regular file nor a
// directory (device, fifo, socket, dangling link) kAttrSystem, and every
// regular file kAttrArchive. The hidden, system and archive bits a user sets
// against that nature are kept in the extended attribute user.wex.attrib
// (decimal text of those three bits) and take the place of the natural ones
// while it exists.
//
// Paths are in the system encoding (util::to_external) and are followed
// through symbolic links, except that a dangling link describes itself.
#pragma once

#include <sys/stat.h>

#include <cstddef>

#include <string>
#include <string_view>

namespace util {

constexpr unsigned kAttrReadOnly = 1;
constexpr unsigned kAttrHidden = 2;
constexpr unsigned kAttrSystem = 4;
constexpr unsigned kAttrLabel = 8;
constexpr unsigned kAttrDirectory = 16;
constexpr unsigned kAttrArchive = 32;

// The bits that user.wex.attrib may override.
constexpr unsigned kAttrStoredMask = kAttrHidden | kAttrSystem | kAttrArchive;

extern const char* const kAttributeXattrName;  // "user.wex.attrib"

// Status of what path names: the target of a link, or the link itself when
// it dangles. False (errno set) when neither exists.
bool path_status(const std::string& path, struct stat& status, bool& dangling);

// Bits from the status alone; name is the last path component.
unsigned natural_attributes(const struct stat& status, bool dangling, std::string_view name);

// natural with its hidden, system and archive bits replaced by the stored
// ones when path carries a valid user.wex.attrib.
unsigned apply_stored_attributes(unsigned natural, const std::string& path);

// The same from a value already read: text and length as getxattr answered
// them (a length of 0 or less means no stored value).
unsigned apply_stored_value(unsigned natural, const char* text, long length);

// Room for any valid stored value; a longer one is no valid value.
constexpr std::size_t kStoredValueRoom = 16;

// Both steps for one path. False (errno set) when the path does not exist.
bool file_attributes(const std::string& path, unsigned& attributes);

enum class SetAttributesResult { Ok, QueryFailed, SetFailed };

// Gives path the bits of attributes: kAttrReadOnly clears or restores the
// write permission bits (restored as the umask allows, owner write at
// least); the hidden, system and archive bits are stored when they differ
// from the file's nature and the stored value is dropped when they agree.
// kAttrDirectory and kAttrLabel cannot be changed and are ignored. A file
// system without extended attributes gets the permission part only.
// errno is set on failure.
SetAttributesResult set_file_attributes(const std::string& path, unsigned attributes);

// The text after the last '/' (the whole path when there is none),
// trailing separators ignored.
std::string_view last_component(std::string_view path);

}  // namespace util
