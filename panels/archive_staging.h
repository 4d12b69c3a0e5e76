// Extraction by way of a staging directory.
//
// An archiver writes a member under the name it lists, which is not always
// the path of the name wex shows: a ZIP name stored in code page 932 is
// written as those bytes, while wex finds the member under the name in the
// system encoding; an LHA name with DOS separators is written as one file
// with '\' in its name. Such members are extracted into a fresh directory
// inside the temporary directory and then moved, each to its own path.
// Nothing on either side is passed through a symbolic link; whatever else
// the archiver left in the staging directory goes with it.
#pragma once

#include <string>

#include "util/descriptor.h"

namespace panels {

class StagingDirectory {
public:
    // tempDir: the listing's temporary directory (system encoding). Makes
    // tempDir/#stageXXXXXX.
    explicit StagingDirectory(const std::string& tempDir);
    // Removes the staging directory and everything in it, following no link.
    ~StagingDirectory();
    StagingDirectory(const StagingDirectory&) = delete;
    StagingDirectory& operator=(const StagingDirectory&) = delete;

    bool ok() const { return temp_.ok() && stage_.ok(); }
    // Where the archiver extracts to; empty when none could be made.
    const std::string& path() const { return path_; }

    // Moves what the archiver wrote as `written` (its name, relative) to
    // `wanted` (relative to the temporary directory), making the
    // directories on the way; a directory is made there rather than moved
    // (its members are moved one by one). False when nothing was moved.
    bool move(const std::string& written, const std::string& wanted) const;

private:
    std::string path_;
    util::Descriptor temp_;
    util::Descriptor stage_;
};

}  // namespace panels
