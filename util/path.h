// Path-string helpers. They work on code page 932 texts: a byte is taken as a
// separator only when it starts a character (the second byte of a
// double-byte character may equal '\\'). '/' and '\\' both separate
// components; file_name_part also stops at ':' so that texts such as c:foo
// keep their drive-letter meaning as strings, although paths read from the
// file system never carry one.
#pragma once

#include <string>
#include <string_view>

#include "util/dbcs.h"

namespace util {

// Every '\\' that is a character of its own becomes '/'.
void to_slash(std::string& text);
// Every '/' that is a character of its own becomes '\\'.
void to_backslash(std::string& text);

// Empty text becomes "/"; a text already ending in a separator stays;
// otherwise '/' is appended. True when the text changed.
bool add_slash(std::string& text);

// Texts of 0 to 3 bytes stay (roots such as "/", "c:/"); otherwise one
// trailing separator is removed. True when the text changed.
bool remove_slash(std::string& text);

bool has_prefix_ignore_case(std::string_view text, std::string_view prefix);
// Compared from the end, where different endings differ first. Inline: the
// colour hook tries a score of endings on every name.
inline bool has_suffix_ignore_case(std::string_view text, std::string_view suffix) {
    if (suffix.size() > text.size()) return false;
    const char* tail = text.data() + (text.size() - suffix.size());
    for (std::size_t i = suffix.size(); i-- > 0;)
        if (ascii_lower(static_cast<unsigned char>(tail[i])) != ascii_lower(static_cast<unsigned char>(suffix[i])))
            return false;
    return true;
}

// Offset just after the last '/', '\\' or ':' standing as a character of its
// own; 0 when there is none.
std::size_t file_name_part(std::string_view text);

// Collapses separator runs, removes "." components and resolves ".."
// against the component before it. A trailing '/' is kept.
void normalize_path(std::string& text);
// The same for a path the file system gave: only '/' separates, a '\\'
// is a byte of a name there.
void normalize_file_system_path(std::string& text);

// An absolute, normalised path: a relative text is taken from the current
// directory (converted into the internal encoding).
std::string full_path(std::string_view in);
// The same for a path naming a file of this system (a directory given on the
// command line): only '/' separates, a '\\' stays a byte of a name.
std::string full_file_system_path(std::string_view in);

// The process's current directory in the internal encoding; empty when it
// cannot be read.
std::string current_directory();

}  // namespace util
