// ArchiveListing: every member of one archive file, and the private
// temporary directory its members are extracted into. One exists per panel
// side while that side shows the inside of an archive; moving between the
// sub-directories of the same archive keeps it, and leaving the archive
// destroys it together with the temporary directory and everything
// extracted there.
//
// The listing is read once, when the listing is made, from the archiver's
// output (see panels/archiver.h, panels/archive_line_parser.h). Extraction
// happens on demand, again and again: nothing records what was extracted
// before.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "panels/archive_member.h"
#include "panels/archiver.h"
#include "panels/file_entry.h"
#include "util/encoding.h"

namespace panels {

// The code page archive-name-code-page asks for when it is a string, iconv
// knows it and it can be handed to an archiver as it is; else
// kDefaultCodePage, with a message naming what was asked for. An empty
// request is the default.
std::string archive_code_page(const std::string& requested, bool isString = true);

class ArchiveListing {
public:
    // archivePath: the archive file (internal encoding). Makes the
    // temporary directory and reads the listing; a missing archiver, an
    // unreadable archive or output in another form give fewer members or
    // none. Without a temporary directory nothing is listed. codePage: the
    // code page of names the archive does not mark as UTF-8 (ZIP, LHA,
    // RAR), a name iconv knows (see archive_code_page).
    explicit ArchiveListing(const std::string& archivePath, const std::string& codePage = kDefaultCodePage);
    // Makes "/" the current directory (the temporary tree may be it) and
    // removes the temporary tree without following any link in it.
    ~ArchiveListing();
    ArchiveListing(const ArchiveListing&) = delete;
    ArchiveListing& operator=(const ArchiveListing&) = delete;

    const std::string& archivePath() const { return archivePath_; }
    // The temporary directory (internal encoding); empty when none exists.
    const std::string& tempDir() const { return tempDir_; }
    ArchiveType type() const { return type_; }
    const std::string& codePage() const { return codePage_.codeset(); }
    int count() const { return static_cast<int>(members_.size()); }
    // Member i: full member path, in byte order of the paths.
    const ArchiveMember& member(int i) const { return members_[static_cast<std::size_t>(i)]; }

    // The entries of the sub-directory inner ("" or "/" for the top, "/lib"
    // for the member directory lib): its members under their last name
    // component, and one directory entry per sub-directory, at the place of
    // its first member.
    std::vector<std::unique_ptr<FileEntry>> entriesIn(std::string_view inner) const;

    // Extracts the member inner names ("/lib/a.c"), or every member below
    // it when isDirectory, into the temporary directory, where it then is
    // tempDir() + inner. Nothing is run when no listed member matches,
    // when a directory on the way inside the temporary tree is a symbolic
    // link (an earlier extraction made it) that the archiver would write
    // through, or when the members' listed sizes exceed the free space
    // there (reported). Members the archiver writes under other names than
    // these (see panels/archive_staging.h) are moved into place. Esc or
    // Ctrl-G stops the archiver; what it left of the member is removed.
    // Encrypted ZIP members are never extracted.
    void extract(std::string_view inner, bool isDirectory) const;

    // True when tempDir() + inner can be reached without passing a
    // symbolic link or a file inside the temporary tree (includeLast:
    // inner's own last component counts too). A part that does not exist
    // yet stands in nobody's way.
    bool staysInside(std::string_view inner, bool includeLast) const;

    // Makes tempDir() + inner the current directory, creating the
    // directories on the way that do not exist yet (mode 0700) and never
    // passing a symbolic link. False when that is impossible.
    bool enter(std::string_view inner) const;

private:
    void read();
    bool run_extraction(int archive, const std::string& directory, const std::vector<std::string>& names) const;
    bool roomFor(const std::string& rel, long long needed) const;
    void dropPartial(const std::string& rel) const;

    std::string archivePath_;
    util::CodePageNames codePage_;
    std::string tempDir_;
    std::string tempDirExternal_;  // the same in the system encoding
    ArchiveType type_;
    std::vector<ArchiveMember> members_;
};

}  // namespace panels
