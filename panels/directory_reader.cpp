#include "panels/directory_reader.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <vector>

#include "panels/status_batch.h"
#include "util/dos_time.h"
#include "util/encoding.h"
#include "util/file_attributes.h"

namespace panels {

namespace {

// Below this many records one system call each costs less than setting up
// a batch.
constexpr std::size_t kBatchMinimum = 32;

// Only regular files and directories carry user attributes on Linux.
bool may_carry_stored(mode_t mode) { return S_ISREG(mode) || S_ISDIR(mode); }

// One record looked at with one system call of its own.
void single_status(int directory, const char* name, RecordStatus& record) {
    struct stat status {};
    record.found = fstatat(directory, name, &status, AT_SYMLINK_NOFOLLOW) == 0;
    if (!record.found) return;
    record.mode = status.st_mode;
    record.size = static_cast<std::int64_t>(status.st_size);
    record.mtime = status.st_mtime;
}

// The record's status, its target's for a link; dangling when the record
// vanished, is unreadable, or is a link to nothing.
struct stat final_status(int directory, const char* name, const RecordStatus& record, bool& dangling) {
    struct stat status {};
    dangling = !record.found;
    if (dangling) return status;  // vanished or unreadable: listed, but as nothing real
    status.st_mode = record.mode;
    status.st_size = static_cast<off_t>(record.size);
    status.st_mtime = record.mtime;
    if (S_ISLNK(record.mode)) {
        struct stat target {};
        if (fstatat(directory, name, &target, 0) == 0) status = target;
        else dangling = true;
    }
    return status;
}

// Fills record from the status and the stored attributes; path names the
// record (the name's own bytes joined to the directory, never a converted
// form of them) for a stored value not asked for yet.
void describe(DirectoryRecord& record, const struct stat& status, bool dangling, const char* raw_name,
              const RecordStatus& asked, const std::string& path) {
    unsigned natural = util::natural_attributes(status, dangling, raw_name);
    if (dangling) record.attribute = natural;
    else if (asked.stored_asked) record.attribute = util::apply_stored_value(natural, asked.stored, asked.stored_length);
    else if (may_carry_stored(status.st_mode)) record.attribute = util::apply_stored_attributes(natural, path);
    else record.attribute = natural;
    record.size = static_cast<std::int64_t>(status.st_size);
    util::DosTimestamp stamp = util::dos_timestamp(status.st_mtime);
    record.date = stamp.date;
    record.time = stamp.time;
}

class DirectoryHandle {
public:
    explicit DirectoryHandle(const std::string& external) : dir_(opendir(external.c_str())) {}
    ~DirectoryHandle() {
        if (dir_) closedir(dir_);
    }
    DirectoryHandle(const DirectoryHandle&) = delete;
    DirectoryHandle& operator=(const DirectoryHandle&) = delete;
    DIR* get() const { return dir_; }

private:
    DIR* dir_;
};

}  // namespace

bool read_directory(const std::string& path, const std::function<void(const DirectoryRecord&)>& visit) {
    std::string external = util::to_external(path);
    DirectoryHandle handle(external);
    if (!handle.get()) return false;
    int fd = dirfd(handle.get());
    if (external.empty() || external.back() != '/') external += '/';
    const std::size_t stem = external.size();

    // Every name first, so that their statuses can be asked for together.
    std::string arena;
    std::vector<std::size_t> starts;
    while (dirent* raw = readdir(handle.get())) {
        starts.push_back(arena.size());
        arena += raw->d_name;
        arena += '\0';
    }
    std::vector<const char*> names(starts.size());
    for (std::size_t i = 0; i < starts.size(); ++i) names[i] = arena.data() + starts[i];

    std::vector<RecordStatus> statuses(names.size());
    if (names.size() < kBatchMinimum || !batch_status(fd, external, names, statuses))
        for (std::size_t i = 0; i < names.size(); ++i) single_status(fd, names[i], statuses[i]);

    DirectoryRecord record;
    for (std::size_t i = 0; i < names.size(); ++i) {
        bool dangling = false;
        struct stat status = final_status(fd, names[i], statuses[i], dangling);
        external.resize(stem);
        external += names[i];
        describe(record, status, dangling, names[i], statuses[i], external);
        record.name = util::to_internal(names[i]);
        visit(record);
    }
    return true;
}

}  // namespace panels
