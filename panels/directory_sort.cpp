// The five orders of a panel, each forwards or backwards. ".." comes first
// and directories before files in every order. Each is a stable sort on
// values (sizes and times are compared, never subtracted), so entries that
// compare equal keep their list order.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lisp/message.h"
#include "panels/directory.h"
#include "panels/entry_pool.h"
#include "util/dbcs.h"

namespace panels {

namespace {

int sign(int value) { return (value > 0) - (value < 0); }

template <typename T>
int three_way(T a, T b) {
    return (a > b) - (a < b);
}

// Orders on the entries themselves.
using Compare = int (*)(const FileEntry&, const FileEntry&);

// Byte-wise, bytes taken unsigned, as strcmp.
int by_bytes(const FileEntry& a, const FileEntry& b) { return sign(a.getName().compare(b.getName())); }

// Directories first.
int by_group(const FileEntry& a, const FileEntry& b) {
    return a.isDirectory() == b.isDirectory() ? 0 : a.isDirectory() ? -1 : 1;
}

// The full modification time decides, to the nanosecond.
int by_time(const FileEntry& a, const FileEntry& b) {
    int order = three_way(a.modified().nanoseconds, b.modified().nanoseconds);
    return order != 0 ? order : by_bytes(a, b);
}

int by_length(const FileEntry& a, const FileEntry& b) {
    int order = three_way(a.getSize(), b.getSize());
    return order != 0 ? order : by_bytes(a, b);
}

// A name's first eight bytes as one number that orders as the bytes do
// (a shorter name padded with zero bytes): most comparisons of a large
// panel are then decided without touching the names.
std::uint64_t prefix_key(std::string_view name) {
    std::uint64_t key = 0;
    for (std::size_t i = 0; i < 8; ++i) key = key << 8 | (i < name.size() ? static_cast<unsigned char>(name[i]) : 0u);
    return key;
}

// The case-folding orders compare keys made once per entry, not at every
// comparison: the name with ASCII letters lowered (what compare_ignore_case
// compares) and where its extension starts.
struct Folded {
    std::unique_ptr<FileEntry> entry;
    std::string name;
    std::uint64_t prefix = 0;  // of name
    std::size_t extension = 0;  // the last '.', or the end when there is none

    std::string_view tail() const { return std::string_view(name).substr(extension); }
};

int by_folded_name(const Folded& a, const Folded& b) {
    int order = by_group(*a.entry, *b.entry);
    if (order != 0) return order;
    if (a.prefix != b.prefix) return a.prefix < b.prefix ? -1 : 1;
    return sign(a.name.compare(b.name));
}

// The extension runs from the last '.' (so ".." has the extension ".").
int by_extension(const Folded& a, const Folded& b) {
    int order = sign(a.tail().compare(b.tail()));
    return order != 0 ? order : sign(a.name.compare(b.name));
}

std::vector<Folded> folded(std::vector<std::unique_ptr<FileEntry>>& entries) {
    std::vector<Folded> keyed(entries.size());
    entry_pool::visit_in_order(entries, [&](std::size_t i) {
        Folded& item = keyed[i];
        item.entry = std::move(entries[i]);
        const std::string& name = item.entry->getName();
        item.name.resize(name.size());
        for (std::size_t k = 0; k < name.size(); ++k)
            item.name[k] = static_cast<char>(util::ascii_lower(static_cast<unsigned char>(name[k])));
        item.prefix = prefix_key(item.name);
        std::size_t dot = name.rfind('.');
        item.extension = dot == std::string::npos ? name.size() : dot;
    });
    return keyed;
}

// ST_NAME on keys: directories first, then the prefixes, then (only for
// equal prefixes) the whole names byte-wise, as strcmp orders them.
void sort_by_name(std::vector<std::unique_ptr<FileEntry>>& entries, bool reversed) {
    struct Key {
        std::uint64_t prefix;
        std::uint32_t index;
        bool file;
    };
    std::vector<Key> keys(entries.size());
    entry_pool::visit_in_order(entries, [&](std::size_t i) {
        keys[i] = {prefix_key(entries[i]->getName()), static_cast<std::uint32_t>(i), !entries[i]->isDirectory()};
    });
    std::stable_sort(keys.begin(), keys.end(), [&entries, reversed](const Key& a, const Key& b) {
        if (a.file != b.file) return b.file;
        if (reversed) return a.prefix != b.prefix ? b.prefix < a.prefix : by_bytes(*entries[b.index], *entries[a.index]) < 0;
        if (a.prefix != b.prefix) return a.prefix < b.prefix;
        return by_bytes(*entries[a.index], *entries[b.index]) < 0;
    });
    std::vector<std::unique_ptr<FileEntry>> sorted(entries.size());
    for (std::size_t i = 0; i < keys.size(); ++i) sorted[i] = std::move(entries[keys[i].index]);
    entries = std::move(sorted);
}

// One order over entries of one kind. Stable, so entries that compare
// equal keep their list order, backwards too.
void sort_group(std::vector<std::unique_ptr<FileEntry>>& entries, int type, bool reversed) {
    if (type == ST_NAME) {
        sort_by_name(entries, reversed);
        return;
    }
    if (type == ST_NAMEIGNORECASE || type == ST_EXTENSION) {
        auto compare = type == ST_EXTENSION ? by_extension : by_folded_name;
        std::vector<Folded> keyed = folded(entries);
        std::stable_sort(keyed.begin(), keyed.end(), [compare, reversed](const Folded& a, const Folded& b) {
            return reversed ? compare(b, a) < 0 : compare(a, b) < 0;
        });
        for (std::size_t i = 0; i < keyed.size(); ++i) entries[i] = std::move(keyed[i].entry);
        return;
    }
    Compare compare = type == ST_TIMESTAMP ? by_time : by_length;
    std::stable_sort(entries.begin(), entries.end(), [compare, reversed](const auto& a, const auto& b) {
        return reversed ? compare(*b, *a) < 0 : compare(*a, *b) < 0;
    });
}

// Every order puts ".." first and the directories before the files; the
// type orders each group, backwards when reversed.
void sort_entries(std::vector<std::unique_ptr<FileEntry>>& entries, int type, bool reversed) {
    std::vector<std::unique_ptr<FileEntry>> groups[3];
    for (auto& entry : entries) {
        int group = entry->getName() == ".." ? 0 : entry->isDirectory() ? 1 : 2;
        groups[group].push_back(std::move(entry));
    }
    entries.clear();
    for (auto& group : groups) {
        if (group.size() > 1) sort_group(group, type, reversed);
        for (auto& entry : group) entries.push_back(std::move(entry));
    }
}

}  // namespace

Directory& Directory::sort(int type) {
    if (entries_.empty() || busy()) return *this;
    ++busy_;
    std::vector<std::unique_ptr<FileEntry>> array = std::move(entries_);
    entries_.clear();
    if (type >= ST_NAME && type <= ST_LENGTH) sort_entries(array, type, order_.reversed);
    else lisp::lisp_message(1, "Directory::sort() : invalid sort type.\n");
    order_.type = type;
    // Re-added one by one, so the colour hook sees every entry again.
    entries_.reserve(array.size());
    entry_pool::visit_in_order(array, [&](std::size_t i) { add(std::move(array[i])); });
    --busy_;
    return *this;
}

Directory& Directory::chooseOrder(int type, bool reversed) {
    if (entries_.empty() || busy()) return *this;
    bool valid = type >= ST_NAME && type <= ST_LENGTH;
    order_.reversed = reversed;
    order_.chosen = valid;
    sort(type);
    return *this;
}

}  // namespace panels
