// ArchiveDirectory: a panel showing one sub-directory of an archive, as
// if it were a directory. Its path is the archive's path followed by the
// sub-directory inside it: the member directory lib of /arc/src.zip is the
// panel path /arc/src.zip/lib.
//
// The names it gives out differ from a directory panel's: the full name of
// an entry (getNameOnCursor, getNthFileName, getNthFileNameAttribute) is the
// path of its copy in the listing's temporary directory, extracted first.
// getPathOnCursor and getVNameOnCursor give the path inside the archive and
// never extract.
#pragma once

#include <string>

#include "panels/archive_listing.h"
#include "panels/directory.h"

namespace panels {

class ArchiveDirectory : public Directory {
public:
    // listing belongs to the panel's side and outlives the panel; null gives
    // a panel holding only "..". An order the user chose for the side sorts
    // the members; otherwise they stay in the listing's order.
    ArchiveDirectory(const std::string& path, ArchiveListing* listing, PanelHooks& hooks = no_hooks(),
                     const SortOrder& order = {});
    ~ArchiveDirectory() override;

    bool getNameOnCursor(std::string& out) override;
    Directory& getNthFileName(int index, std::string& out) override;
    Directory& getNthFileNameAttribute(int index, std::string& out, unsigned& attribute) override;
    // Active: the temporary counterpart of the sub-directory becomes the
    // current directory, so that commands find extracted copies by their
    // relative names.
    Directory& setActive(int flag) override;
    // An archive is read once, by its listing: nothing to read again.
    Directory& reload() override;
    int isArchive() const override;

    // buf, a full name inside the archive, becomes the path of the
    // extracted copy, which is extracted (again) now. Returns 0.
    virtual int extract(std::string& buf, bool isDirectory);

    ArchiveListing* listing() const { return listing_; }

private:
    void fill();
    // The part of the panel's path after the archive's: "" or "/lib".
    std::string inner() const;

    ArchiveListing* listing_;  // not owned
};

}  // namespace panels
