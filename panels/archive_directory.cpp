/*
 * Builds a panel's entries from an archive listing and turns the full names the base class gives
 * into paths of extracted copies. The constructor fills the panel once; the three name getters
 * call the base version first and hand its result to extract, which rewrites the string in place.
 * The listing may be null, so it is checked before use.
 */
#include "panels/archive_directory.h"

#include <memory>

#include "lisp/message.h"

namespace panels {

ArchiveDirectory::ArchiveDirectory(const std::string& path, ArchiveListing* listing, PanelHooks& hooks,
                                   const SortOrder& order)
    : Directory(path, NoRead{}, hooks), listing_(listing) {
    ++busy_;
    add(std::make_unique<FileEntry>("..", 0, 1980, 0, 0, 0, 0, 0, A_DIR));
    if (listing_) fill();
    else lisp::write_stderr("Can't make archvie.\n");
    --busy_;
    clampCursor();
    // Comes last, when all members have been added.
    if (order.chosen) chooseOrder(order.type, order.reversed);
}

ArchiveDirectory::~ArchiveDirectory() = default;

// The panel shows the listing in its order (".." first); it is not sorted
// until the user asks.
void ArchiveDirectory::fill() {
    for (std::unique_ptr<FileEntry>& entry : listing_->entriesIn(inner())) add(std::move(entry));
}

std::string ArchiveDirectory::inner() const {
    if (!listing_) return {};
    const std::string& archive = listing_->archivePath();
    // The prefix must end at a '/' or at the end of the path, so /arc/src.zipper is not inside
    // /arc/src.zip. /arc/src.zip/lib gives /lib; the archive itself and a path outside it both
    // give "".
    bool inside = path_.starts_with(archive) && (path_.size() == archive.size() || path_[archive.size()] == '/');
    return inside ? path_.substr(archive.size()) : std::string();
}

bool ArchiveDirectory::getNameOnCursor(std::string& out) {
    if (!Directory::getNameOnCursor(out)) return false;
    // Leaves out empty when there is no temporary directory, which makes this call return false.
    extract(out, isDirectoryOnCursor() != 0);
    return !out.empty();
}

Directory& ArchiveDirectory::getNthFileName(int index, std::string& out) {
    Directory::getNthFileName(index, out);
    if (!out.empty()) {
        FileEntry* entry = getNth(index);
        extract(out, entry && entry->isDirectory());
    }
    return *this;
}

Directory& ArchiveDirectory::getNthFileNameAttribute(int index, std::string& out, unsigned& attribute) {
    Directory::getNthFileNameAttribute(index, out, attribute);
    if (!out.empty()) extract(out, (attribute & A_DIR) != 0);
    return *this;
}

Directory& ArchiveDirectory::setActive(int flag) {
    // Repaints the cursor row; its change into the panel's own path fails,
    // that path lying inside the archive file.
    Directory::setActive(flag);
    // Follows the base call so that this change of directory is the last one.
    if (listing_ && flag) listing_->enter(inner());
    return *this;
}

Directory& ArchiveDirectory::reload() { return *this; }

int ArchiveDirectory::isArchive() const { return 1; }

int ArchiveDirectory::extract(std::string& buf, bool isDirectory) {
    if (!listing_) return 0;
    const std::string& archive = listing_->archivePath();
    bool inside = buf.starts_with(archive) && (buf.size() == archive.size() || buf[archive.size()] == '/');
    if (!inside) return 0;
    std::string within = buf.substr(archive.size());
    // Without a temporary directory there is no copy to name.
    if (listing_->tempDir().empty()) {
        buf.clear();
        return 0;
    }
    // With /tmp/x as the temporary directory, /arc/src.zip/lib/a.c becomes /tmp/x/lib/a.c.
    buf = listing_->tempDir() + within;
    listing_->extract(within, isDirectory);
    return 0;
}

}  // namespace panels
