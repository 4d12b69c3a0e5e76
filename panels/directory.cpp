/*
 * Fills a panel with the entries of one directory, keeps its cursor in range and answers for
 * names, indexes and totals. The reading constructors and reload pass their records through
 * takeEntries, which filters them and hands the rest to add; then the cursor is clamped and the
 * entries sorted. busy_ is raised while records are taken, since hooks are asked there, and reload
 * does nothing meanwhile. totals_ is computed on demand and holds only while totals_known_ is set,
 * so code that adds or removes entries must clear that flag and call changed().
 */
#include "panels/directory.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "lisp/message.h"
#include "util/dbcs.h"
#include "util/encoding.h"
#include "util/link_target.h"
#include "util/path.h"

namespace panels {

namespace {

// The panel's path as it is kept: no trailing '/' but in the root. Only
// '/' separates: a '\\' is a byte of a Linux name (no trail byte of a
// double-byte character is '/').
std::string panel_path(const std::string& given) {
    std::string path = given;
    // The size test keeps "/" from becoming empty; "/usr/" becomes "/usr".
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// Only the root lists no "..": a path made of nothing but '/'.
bool is_root(const std::string& path) { return !path.empty() && path.find_first_not_of('/') == std::string::npos; }

std::string joined(const std::string& path, const std::string& name) {
    std::string full = path;
    // The root already ends in '/', so "/" and "etc" give "/etc", while "/usr" and "bin" give
    // "/usr/bin".
    if (full.empty() || full.back() != '/') full += '/';
    full += name;
    return full;
}

// Free space as df shows it to the user: blocks available to unprivileged users.
std::int64_t free_space(const std::string& path) {
    struct statvfs fs {};
    if (statvfs(util::to_external(path).c_str(), &fs) != 0) return -1;
    // Dividing the limit avoids the overflow that the product itself could cause: with 4096-byte
    // fragments, more than 2251799813685247 blocks answer INT64_MAX. The zero test guards the
    // division.
    if (fs.f_frsize != 0 && fs.f_bavail > static_cast<std::uint64_t>(INT64_MAX) / fs.f_frsize) return INT64_MAX;
    return static_cast<std::int64_t>(fs.f_bavail * fs.f_frsize);
}

}  // namespace

Directory::Directory(const std::string& path, PanelHooks& hooks) : hooks_(hooks), path_(panel_path(path)) {
    readEntries();
    clampCursor();
    sort(hooks_.default_sort_type());
}

Directory::Directory(const std::string& path, const SortOrder& order, PanelHooks& hooks)
    : hooks_(hooks), path_(panel_path(path)) {
    readEntries();
    clampCursor();
    if (!order.chosen) {
        sort(hooks_.default_sort_type());
        return;
    }
    // The whole order is copied before sorting, so that order_ already holds the reversed and
    // chosen flags when sort runs.
    order_ = order;
    sort(order.type);
}

Directory::Directory(const std::string& path, const std::vector<DirectoryRecord>& records, PanelHooks& hooks)
    : hooks_(hooks), path_(panel_path(path)) {
    // Virtual calls made during construction, such as add in takeEntries, reach Directory's own
    // versions; a subclass's overrides take part only in later calls such as reload.
    takeEntries(records);
    clampCursor();
    sort(hooks_.default_sort_type());
}

// Neither clamps nor sorts: entries_ is empty, cursor_ still 1 and free_bytes_ still -1 when the
// derived constructor takes over.
Directory::Directory(const std::string& path, NoRead, PanelHooks& hooks) : hooks_(hooks), path_(panel_path(path)) {}

Directory::~Directory() = default;

void Directory::readEntries() {
    std::vector<DirectoryRecord> records;
    list_directory(path_, records);
    takeEntries(records);
}

// Appends to entries_ without clearing it, which is why reload empties the vector first.
void Directory::takeEntries(const std::vector<DirectoryRecord>& records) {
    ++busy_;
    changed();
    totals_known_ = false;
    bool filter = showAll_ == 0 && hooks_.hidden_filter_available();
    bool root = is_root(path_);
    entries_.reserve(entries_.size() + records.size());
    for (const DirectoryRecord& record : records) {
        // The filter comes first, so the hook is asked about "." and ".." too.
        if (filter && hooks_.hidden_file_p(record.name, record.attribute)) continue;
        if (record.name == "." || (root && record.name == "..")) continue;
        add(std::make_unique<FileEntry>(record.name, record.size, record.attribute, record.time, record.link));
    }
    free_bytes_ = free_space(path_);
    --busy_;
}

// A panel with entries always has its cursor on one of them.
void Directory::clampCursor() {
    int count = getNumberOfFiles();
    // An empty panel ends with cursor_ at -1, for which getNth returns null. With one entry, the
    // initial cursor of 1 becomes 0.
    if (cursor_ >= count) cursor_ = count - 1;
    if (cursor_ < 0 && count > 0) cursor_ = 0;
}

Directory& Directory::add(std::unique_ptr<FileEntry> entry) {
    if (!entry) return *this;
    // The colour is decided before the entry joins the vector, so the hook sees a panel that does
    // not hold it yet.
    hooks_.decide_file_color(*entry);
    entries_.push_back(std::move(entry));
    totals_known_ = false;
    changed();
    return *this;
}

// Destroys the entry, so pointers to it from getNth or find end here. cursor_ is not touched.
Directory& Directory::kill(int index) {
    if (index < 0 || index >= getNumberOfFiles()) {
        lisp::write_stderr("Directory::kill(): wrong parameter.\n");
        return *this;
    }
    entries_.erase(entries_.begin() + index);
    totals_known_ = false;
    changed();
    return *this;
}

// The pointer stays owned by the panel. It survives growth of the vector, which moves only the
// unique_ptrs, but not kill or reload.
FileEntry* Directory::getNth(int index) {
    if (index < 0 || index >= getNumberOfFiles()) return nullptr;
    return entries_[static_cast<std::size_t>(index)].get();
}

Directory& Directory::command(int key) {
    if (key == 's' && getNumberOfFiles() > 0) {
        sort(ST_NAME);
        redraw();
    }
    return *this;
}

int Directory::isDirectoryOnCursor() {
    FileEntry* entry = getNth(cursor_);
    return entry && entry->isDirectory() ? 1 : 0;
}

bool Directory::getNameOnCursor(std::string& out) {
    FileEntry* entry = getNth(cursor_);
    if (!entry) {
        out.clear();
        return false;
    }
    out = joined(path_, entry->getName());
    return true;
}

// The qualified call bypasses virtual dispatch: a subclass that overrides getNameOnCursor does not
// change this result.
bool Directory::getPathOnCursor(std::string& out) { return Directory::getNameOnCursor(out); }

bool Directory::getVNameOnCursor(std::string& out) {
    FileEntry* entry = getNth(cursor_);
    if (!entry) return false;
    out = joined(path_, entry->getName());
    util::normalize_file_system_path(out);
    return true;
}

Directory& Directory::getNthFileName(int index, std::string& out) {
    FileEntry* entry = getNth(index);
    if (entry) out = joined(path_, entry->getName());
    else out.clear();
    return *this;
}

Directory& Directory::getNthFileNameAttribute(int index, std::string& out, unsigned& attribute) {
    Directory::getNthFileName(index, out);  // a subclass's own naming stays its own
    // For a bad index attribute keeps the caller's value; the empty out is the sign that there was
    // no entry.
    if (FileEntry* entry = getNth(index)) attribute = entry->getAttribute();
    return *this;
}

const std::string& Directory::getPath() const { return path_; }

Directory& Directory::setActive(int flag) {
    active_ = flag;
    redrawLine(cursor_);
    // The panel's directory is where commands run; a directory that went
    // away just leaves the current one as it was.
    [[maybe_unused]] int failed = chdir(util::to_external(path_).c_str());
    return *this;
}

int Directory::isActive() const { return active_; }

// A linear scan that ignores case and returns the first match in panel order, so the index holds
// only until the next sort or change of entries.
int Directory::getIndex(const std::string& name) {
    int count = getNumberOfFiles();
    for (int i = 0; i < count; ++i)
        if (util::compare_ignore_case(entries_[static_cast<std::size_t>(i)]->getName(), name) == 0) return i;
    return -1;
}

FileEntry* Directory::find(const std::string& name) { return getNth(getIndex(name)); }

Directory& Directory::reload() {
    if (busy()) return *this;
    FileEntry* current = getNth(cursor_);
    // The name is copied because clearing entries_ destroys the entry that current points to.
    std::string saved = current ? current->getName() : std::string();
    bool had_cursor = current != nullptr;
    entries_.clear();
    readEntries();
    clampCursor();
    adjustTop();
    sort(order_.type);
    if (had_cursor) {
        // Looked up only after sorting, since an index found earlier would name another row. If
        // the name is gone, the cursor stays where the steps above left it.
        int index = getIndex(saved);
        if (index >= 0) cursor_ = index;
        // Not repainted here (the command repaints), but the repaint must
        // show the cursor.
        placeTop();
    }
    return *this;
}

Directory& Directory::setCursorByName(const char* name) { return setCursor(name ? getIndex(name) : 0); }

Directory& Directory::toggleDisplayAll() {
    // Only the flag changes; takeEntries consults it at the next reading, so a reload is needed to
    // see the effect.
    showAll_ = !showAll_;
    return *this;
}

int Directory::isArchive() const { return 0; }

std::string Directory::linkTarget(const FileEntry& entry) const {
    return entry.isLink() ? util::link_target(util::to_external(joined(path_, entry.getName()))) : std::string();
}

// Recounts only when the cache is stale; toggleMark and clearMarks adjust a valid cache in place.
// With "..", one directory and files of 100 and 50 bytes, the latter marked, it gives 2 files, 1
// directory, 150 bytes, 1 marked and 50 marked bytes.
const PanelTotals& Directory::totals() {
    if (totals_known_) return totals_;
    totals_ = PanelTotals{};
    for (const auto& entry : entries_) {
        bool directory = entry->isDirectory();
        // A negative size counts as 0, as the unsigned cast would otherwise make it enormous.
        std::uint64_t size = directory ? 0 : static_cast<std::uint64_t>(std::max<std::int64_t>(entry->getSize(), 0));
        if (entry->getName() == "..") continue;
        if (directory) ++totals_.directories;
        else ++totals_.files;
        totals_.bytes += size;
        if (!entry->isMarked()) continue;
        ++totals_.marked;
        totals_.marked_bytes += size;
    }
    totals_known_ = true;
    return totals_;
}

int Directory::getNumberOfFiles() { return static_cast<int>(entries_.size()); }

}  // namespace panels
