/*
 * Edits path strings in place and builds absolute paths from them. Separators are found by walking
 * whole characters, so the second half of a double-byte character is not taken for one.
 * Normalising is a single left-to-right scan that erases as it goes and looks again at the
 * position where text was removed. The full-path functions put the current directory before a
 * relative text and then run that scan; the file system variants leave out the backslash
 * conversion.
 */
#include "util/path.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

#include "util/dbcs.h"
#include "util/encoding.h"

namespace util {

namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

// Calls fn(index) for every byte that starts a character.
template <typename Fn>
void for_each_char_start(std::string_view text, Fn fn) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        fn(i);
        if (is_lead_byte(text[i])) {
            if (i + 1 == text.size()) break;
            ++i;
        }
    }
}

// True when the last byte of text is a character of its own.
bool last_byte_stands_alone(std::string_view text) {
    // The last byte counts as a character only if the bytes before it do not end in a lead byte
    // that claims it.
    return !text.empty() && !ends_in_lead_byte(text, text.size() - 1);
}

void replace_standalone(std::string& text, char from, char to) {
    for_each_char_start(text, [&](std::size_t i) {
        // One byte replaces another, so the length and the view being walked stay valid.
        if (text[i] == from) text[i] = to;
    });
}

// Removes the parent reference "/.." that starts at p together with the
// component before it. Returns the position to examine next.
std::size_t drop_parent_reference(std::string& text, std::size_t p, bool drive_rooted) {
    std::size_t end = p + 3;
    if (p == 0) {  // "/.." at the root stays at the root
        text.erase(0, 3);
        return 0;
    }
    if (drive_rooted && p == 2) {  // "c:/.." stays at the drive root
        text.erase(2, 3);
        return 2;
    }
    // The second byte of a code page 932 character is never '/', so a bytewise search backwards
    // finds a real separator.
    std::size_t start = text.rfind('/', p - 1);
    std::size_t component = (start == std::string::npos) ? 0 : start + 1;
    if (text.compare(component, p - component, "..") == 0) return p + 1;  // leading "../.."
    if (start == std::string::npos) {
        // Relative first component: "a/../b" becomes "b".
        if (end < text.size()) ++end;
        text.erase(0, end);
        return 0;
    }
    // In "/a/b/../c" p is 4 and start is 2; five bytes go, leaving "/a/c". Returning 2 puts the
    // scan on the joining slash, so a following "/.." is resolved against "/a" in turn.
    text.erase(start, end - start);
    return start;
}

}  // namespace

void to_slash(std::string& text) { replace_standalone(text, '\\', '/'); }
void to_backslash(std::string& text) { replace_standalone(text, '/', '\\'); }

bool add_slash(std::string& text) {
    if (text.empty()) {
        text = "/";
        return true;
    }
    if (last_byte_stands_alone(text) && is_separator(text.back())) return false;
    text += '/';
    return true;
}

bool remove_slash(std::string& text) {
    if (text.size() <= 3) return false;
    if (last_byte_stands_alone(text) && is_separator(text.back())) {
        text.pop_back();
        return true;
    }
    return false;
}

bool has_prefix_ignore_case(std::string_view text, std::string_view prefix) {
    if (prefix.size() > text.size()) return false;
    return compare_ignore_case(text.substr(0, prefix.size()), prefix) == 0;
}

std::size_t file_name_part(std::string_view text) {
    std::size_t part = 0;
    for_each_char_start(text, [&](std::size_t i) {
        if (is_separator(text[i]) || text[i] == ':') part = i + 1;
    });
    return part;
}

namespace {

// The components of a text whose separators are all '/'.
void normalize_components(std::string& text) {
    // Both facts are taken before anything is erased: "c:/.." shrinks to "c:" and "/.." to
    // nothing, and the end of the function uses them to put the root slash back.
    bool drive_rooted = text.size() >= 3 && text[1] == ':' && text[2] == '/';
    bool absolute = !text.empty() && text[0] == '/';
    std::size_t p = 0;
    while (p < text.size()) {
        if (text[p] != '/') {
            p += char_length(text, p);
            continue;
        }
        while (p + 1 < text.size() && text[p + 1] == '/') text.erase(p + 1, 1);
        std::string_view rest = std::string_view(text).substr(p);
        if (rest.starts_with("/./") || rest == "/.") {
            // Only the slash and the dot go, so "/a/./b" becomes "/a/b" and the slash now at p is
            // examined again.
            text.erase(p, 2);
            continue;
        }
        if (rest.starts_with("/..") && (rest.size() == 3 || rest[3] == '/')) {
            p = drop_parent_reference(text, p, drive_rooted);
            continue;
        }
        ++p;
    }
    if (drive_rooted && text.size() == 2) text += '/';
    if (absolute && text.empty()) text = "/";
}

}  // namespace

void normalize_path(std::string& text) {
    to_slash(text);
    normalize_components(text);
}

void normalize_file_system_path(std::string& text) { normalize_components(text); }

std::string current_directory() {
    std::vector<char> buffer(4096);
    for (;;) {
        if (getcwd(buffer.data(), buffer.size())) return to_internal(buffer.data());
        // ERANGE means the buffer was too small, so it is doubled and tried again; other errors
        // give an empty result.
        if (errno != ERANGE) return {};
        buffer.resize(buffer.size() * 2);
    }
}

std::string full_path(std::string_view in) {
    std::string out;
    if (!in.empty() && (in[0] == '/' || in[0] == '\\')) {
        out = in;
    } else {
        out = current_directory();
        // An unreadable current directory is empty and becomes "/" here, so the result is still
        // absolute.
        add_slash(out);
        out += in;
    }
    to_slash(out);
    normalize_path(out);
    return out;
}

std::string full_file_system_path(std::string_view in) {
    std::string out;
    if (!in.empty() && in[0] == '/') {
        out = in;
    } else {
        out = current_directory();
        // add_slash would accept a trailing backslash as a separator, but here it belongs to the
        // directory's name and a '/' must still follow.
        if (out.empty() || out.back() != '/') out += '/';
        out += in;
    }
    normalize_file_system_path(out);
    return out;
}

}  // namespace util
