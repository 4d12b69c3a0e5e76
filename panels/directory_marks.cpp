// Selection marks: an entry's own mark is the only record of the selection.
#include <algorithm>
#include <cstdint>

#include "lisp/message.h"
#include "panels/directory.h"

namespace panels {

namespace {

// What one entry adds to the marked totals.
std::uint64_t marked_size(const FileEntry& entry) {
    // Must count as totals() does, because toggleMark applies this to the cached sums.
    return entry.isDirectory() ? 0 : static_cast<std::uint64_t>(std::max<std::int64_t>(entry.getSize(), 0));
}

}  // namespace

int Directory::getMarkIndex(int from) {
    // Widened before adding, so INT_MAX cannot overflow. The search starts after from: with marks
    // at 2 and 5, -1 gives 2, 2 gives 5 and 5 gives -1.
    long long start = static_cast<long long>(from) + 1;
    if (start < 0) return -1;
    int count = getNumberOfFiles();
    for (long long i = start; i < count; ++i) {
        FileEntry* entry = getNth(static_cast<int>(i));
        if (!entry) {
            lisp::write_stderr("Directory::getMarkIndex(): internal error.\n");
            return -1;
        }
        if (entry->isMarked()) return static_cast<int>(i);
    }
    return -1;
}

// Counts a marked ".." as well, which totals() leaves out.
int Directory::getNumberOfMarked() {
    int marked = 0;
    for (const auto& entry : entries_)
        if (entry->isMarked()) ++marked;
    return marked;
}

Directory& Directory::toggleMarkOnCursor() {
    toggleMark(cursor_);
    return *this;
}

int Directory::toggleMark(int index) {
    FileEntry* entry = getNth(index);
    if (!entry) return -1;
    entry->setMark(!entry->isMarked());
    if (totals_known_ && entry->getName() != "..") {
        int step = entry->isMarked() ? 1 : -1;
        totals_.marked += step;
        // Negating an unsigned size wraps, and adding it wraps back: 1000 marked bytes less an
        // entry of 300 leaves 700.
        totals_.marked_bytes += step > 0 ? marked_size(*entry) : -marked_size(*entry);
    }
    changed();
    redrawLine(index);
    return 1;
}

Directory& Directory::clearMarks() {
    int count = getNumberOfFiles();
    for (int i = 0; i < count; ++i) {
        FileEntry& entry = *entries_[static_cast<std::size_t>(i)];
        if (!entry.isMarked()) continue;
        entry.setMark(0);
        redrawLine(i);
    }
    // No entry is marked any more, so zero is exact and the other totals remain valid without a
    // recount.
    if (totals_known_) totals_.marked = 0, totals_.marked_bytes = 0;
    changed();
    return *this;
}

}  // namespace panels
