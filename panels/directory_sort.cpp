// The five orders of a panel. Each is a stable sort on values (sizes and
// times are compared, never subtracted), so entries that compare equal keep
// their list order.
#include <algorithm>
#include <string_view>
#include <utility>

#include "lisp/message.h"
#include "panels/directory.h"
#include "util/dbcs.h"

namespace panels {

namespace {

using Compare = int (*)(const FileEntry&, const FileEntry&);

int sign(int value) { return (value > 0) - (value < 0); }

template <typename T>
int three_way(T a, T b) {
    return (a > b) - (a < b);
}

// Byte-wise, bytes taken unsigned, as strcmp.
int by_bytes(const FileEntry& a, const FileEntry& b) { return sign(a.getName().compare(b.getName())); }

int by_folded(const FileEntry& a, const FileEntry& b) {
    return sign(util::compare_ignore_case(a.getName(), b.getName()));
}

// Directories first, then the name order given.
int grouped(const FileEntry& a, const FileEntry& b, Compare names) {
    if (a.isDirectory() != b.isDirectory()) return a.isDirectory() ? -1 : 1;
    return names(a, b);
}

int by_name(const FileEntry& a, const FileEntry& b) { return grouped(a, b, by_bytes); }
int by_name_ignore_case(const FileEntry& a, const FileEntry& b) { return grouped(a, b, by_folded); }

// From the last '.' on; empty without one (so ".." has the extension ".").
std::string_view extension(const std::string& name) {
    std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string_view() : std::string_view(name).substr(dot);
}

int by_extension(const FileEntry& a, const FileEntry& b) {
    int order = util::compare_ignore_case(extension(a.getName()), extension(b.getName()));
    return order != 0 ? sign(order) : by_folded(a, b);
}

int by_time(const FileEntry& a, const FileEntry& b) {
    int order = three_way(a.getTime(), b.getTime());
    return order != 0 ? order : by_bytes(a, b);
}

int by_length(const FileEntry& a, const FileEntry& b) {
    int order = three_way(a.getSize(), b.getSize());
    return order != 0 ? order : by_bytes(a, b);
}

const Compare kOrders[] = {by_name, by_name_ignore_case, by_extension, by_time, by_length};

}  // namespace

Directory& Directory::sort(int type) {
    if (entries_.empty() || busy()) return *this;
    ++busy_;
    std::vector<std::unique_ptr<FileEntry>> array = std::move(entries_);
    entries_.clear();
    if (type >= ST_NAME && type <= ST_LENGTH) {
        Compare compare = kOrders[type];
        std::stable_sort(array.begin(), array.end(),
                         [compare](const auto& a, const auto& b) { return compare(*a, *b) < 0; });
    } else {
        lisp::lisp_message(1, "Directory::sort() : invalid sort type.\n");
    }
    sortType_ = type;
    // Re-added one by one, so the colour hook sees every entry again.
    entries_.reserve(array.size());
    for (auto& entry : array) add(std::move(entry));
    --busy_;
    return *this;
}

}  // namespace panels
