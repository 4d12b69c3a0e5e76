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

// The listed name in the internal encoding, DOS-era separators made '/'.
std::string internal_name(const ListedMember& member) {
    std::string internal = util::to_internal(member.name);
    if (member.dos_separators) util::to_slash(internal);
    return internal;
}

// "." components and empty ones dropped; a trailing '/' kept. '/' never
// occurs inside a double-byte character, so a byte scan is exact.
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

// Checked again once the "." components are gone: "./\x" becomes "\x",
// absolute to the path helpers, which take a backslash for a separator.
std::string shown_name(std::string_view internal) {
    if (escapes_directory(internal)) return std::string();
    std::string shown = without_dot_components(internal);
    return escapes_directory(shown) ? std::string() : shown;
}

struct Candidate {
    const ListedMember* listed;
    std::string internal;  // converted, before "." components were dropped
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

ArchiveMember make_member(const Candidate& candidate) {
    const ListedMember& m = *candidate.listed;
    FileEntry entry(candidate.shown, m.size, dos_year(m.year), m.month, m.day, m.hour, m.minute, m.second,
                    m.attribute);
    std::string raw = m.dos_separators ? util::to_external(candidate.internal) : m.name;
    std::string link_raw;
    if (!m.hard_link_target.empty() && !shown_name(util::to_internal(m.hard_link_target)).empty())
        link_raw = m.hard_link_target;
    return ArchiveMember{std::move(entry), std::move(raw), std::move(link_raw)};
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

std::string shown_member_name(const ListedMember& member) { return shown_name(internal_name(member)); }

std::vector<ArchiveMember> make_members(std::vector<ListedMember> listed) {
    std::vector<Candidate> candidates;
    candidates.reserve(listed.size());
    for (const ListedMember& member : listed) {
        std::string internal = internal_name(member);
        std::string shown = shown_name(internal);
        if (!shown.empty()) candidates.push_back(Candidate{&member, std::move(internal), std::move(shown)});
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
        members.push_back(make_member(candidates[i]));
    }
    return members;
}

}  // namespace panels
