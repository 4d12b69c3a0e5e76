/*
 * Makes a scratch directory with mkdtemp and opens it and its parent once; every move then
 * resolves its two paths from those held descriptors, not from path strings. Moves must come after
 * the archiver has finished writing and before destruction, which deletes whatever is left.
 */
#include "panels/archive_staging.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "panels/archive_temp_dir.h"
#include "util/tree_removal.h"

namespace panels {

StagingDirectory::StagingDirectory(const std::string& tempDir) {
    std::string pattern = tempDir + "/#stageXXXXXX";
    // mkdtemp overwrites the X's in place, so it needs a writable, null-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) return;
    path_ = buffer.data();
    temp_.reset(open_directory(tempDir));
    stage_.reset(open_directory(path_));
}

// Whatever cannot go now stays inside the temporary directory, whose own
// removal reports it.
StagingDirectory::~StagingDirectory() {
    if (!path_.empty()) util::remove_tree(path_, [](const std::string&, int) {});
}

bool StagingDirectory::move(const std::string& written, const std::string& wanted) const {
    if (!ok()) return false;
    std::vector<std::string> from = path_components(written);
    std::vector<std::string> to = path_components(wanted);
    if (from.empty() || to.empty()) return false;
    std::string from_name = from.back(), to_name = to.back();
    from.pop_back();
    to.pop_back();
    // The last components skip the directory walk and go straight to the calls below, where ".."
    // would name the opened directory's parent.
    if (from_name == ".." || to_name == "..") return false;
    util::Descriptor source(open_directory_below(stage_.get(), from, false));
    if (!source.ok()) return false;
    struct stat status {};
    if (fstatat(source.get(), from_name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return false;
    util::Descriptor target(open_directory_below(temp_.get(), to, true));
    if (!target.ok()) return false;
    // EEXIST counts as success because an earlier move or extraction may have made the directory.
    if (S_ISDIR(status.st_mode))
        return mkdirat(target.get(), to_name.c_str(), 0700) == 0 || errno == EEXIST;
    // Replaces a file left there by an earlier extraction.
    return renameat(source.get(), from_name.c_str(), target.get(), to_name.c_str()) == 0;
}

}  // namespace panels
