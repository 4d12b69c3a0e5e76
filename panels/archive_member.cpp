#include "panels/archive_member.h"

#include <algorithm>
#include <unordered_set>

#include "util/dbcs.h"
#include "util/encoding.h"
#include "util/path.h"

namespace panels {

namespace {

// DOS dates cover 1980..2107; a date outside keeps its nearest year.
int dos_year(int year) { return std::clamp(year, 1980, 2107); }

// Bytes of a listed name in the internal encoding.
std::string to_internal_as(const std::string& bytes, NameEncoding encoding, const util::CodePageNames& codePage) {
    switch (encoding) {
    case NameEncoding::System: return util::to_internal(bytes);
    case NameEncoding::Utf8: return util::utf8_to_internal(bytes);
    case NameEncoding::CodePageOrUtf8:
        if (util::is_valid_utf8(bytes)) return util::utf8_to_internal(bytes);
        return codePage.to_internal(bytes);
    case NameEncoding::CodePage: return codePage.to_internal(bytes);
    }
    return util::to_internal(bytes);
}

}  // namespace

// '/' never occurs inside a double-byte character, nor in the bytes of
// any other character of the encodings names come in, so a byte scan is
// exact.
std::string without_dot_components(std::string_view name) {
    std::string out;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        std::string_view component = name.substr(start, end - start);
        if (!component.empty() && component != ".") {
            if (!out.empty()) out += '/';
            out += component;
        }
        start = end + 1;
    }
    if (!out.empty() && name.back() == '/') out += '/';
    return out;
}

namespace {

// True when a name has "." or empty components to fold.
bool has_foldable_components(std::string_view name) {
    return name.empty() || name == "." || name.front() == '/' || name.starts_with("./") || name.ends_with("/.") ||
           name.find("//") != std::string_view::npos || name.find("/./") != std::string_view::npos;
}

// Checked again once the "." components are gone: "./\x" becomes "\x",
// absolute to the path helpers, which take a backslash for a separator.
std::string shown_name(std::string internal) {
    if (escapes_directory(internal)) return std::string();
    if (!has_foldable_components(internal)) return internal;
    std::string shown = without_dot_components(internal);
    return escapes_directory(shown) ? std::string() : shown;
}

struct Candidate {
    ListedMember* listed;
    std::string shown;
};

// True when a directory above the member (not the member itself) is one of
// the symbolic links.
bool below_link(const std::string& shown, const std::unordered_set<std::string>& links) {
    for (std::size_t slash = shown.find('/'); slash != std::string::npos && slash + 1 < shown.size();
         slash = shown.find('/', slash + 1))
        if (links.count(shown.substr(0, slash))) return true;
    return false;
}

// The member of a candidate, whose name and shown name it takes over.
ArchiveMember make_member(Candidate& candidate, const util::CodePageNames& codePage) {
    ListedMember& m = *candidate.listed;
    FileEntry entry(std::move(candidate.shown), m.size, dos_year(m.year), m.month, m.day, m.hour, m.minute,
                    m.second, m.attribute);
    std::string link_raw;
    if (!m.hard_link_target.empty() && !shown_name(to_internal_as(m.hard_link_target, m.encoding, codePage)).empty())
        link_raw = m.hard_link_target;
    return ArchiveMember{std::move(entry), std::move(m.name), std::move(link_raw), m.encrypted};
}

}  // namespace

bool escapes_directory(std::string_view name) {
    if (!name.empty() && (name[0] == '/' || name[0] == '\\')) return true;
    std::size_t component = 0;
    for (std::size_t i = 0; i <= name.size();) {
        bool separator = i == name.size() || name[i] == '/' || name[i] == '\\';
        if (separator) {
            if (name.substr(component, i - component) == "..") return true;
            component = i + 1;
            ++i;
        } else {
            i += util::char_length(name, i);
        }
    }
    return false;
}

const util::CodePageNames& default_code_page() {
    static const util::CodePageNames cp932(kDefaultCodePage);
    return cp932;
}

std::string internal_member_name(const ListedMember& member, const util::CodePageNames& codePage) {
    std::string internal = to_internal_as(member.name, member.encoding, codePage);
    if (member.dos_separators) util::to_slash(internal);
    return internal;
}

std::string shown_member_name(const ListedMember& member, const util::CodePageNames& codePage) {
    return shown_name(internal_member_name(member, codePage));
}

std::vector<ArchiveMember> make_members(std::vector<ListedMember> listed, const util::CodePageNames& codePage) {
    std::vector<Candidate> candidates;
    candidates.reserve(listed.size());
    for (ListedMember& member : listed) {
        std::string shown = shown_member_name(member, codePage);
        if (!shown.empty()) candidates.push_back(Candidate{&member, std::move(shown)});
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.shown < b.shown; });
    std::unordered_set<std::string> links;
    for (const Candidate& candidate : candidates)
        if (candidate.listed->symbolic_link) links.insert(candidate.shown);

    std::vector<ArchiveMember> members;
    members.reserve(candidates.size());
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        bool superseded = i + 1 < candidates.size() && candidates[i + 1].shown == candidates[i].shown;
        if (superseded || below_link(candidates[i].shown, links)) continue;
        members.push_back(make_member(candidates[i], codePage));
    }
    return members;
}

}  // namespace panels
