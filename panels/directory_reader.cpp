#include "panels/directory_reader.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "util/dos_time.h"
#include "util/encoding.h"
#include "util/file_attributes.h"

namespace panels {

namespace {

// The status of one record, relative to the open directory: the link
// itself is looked at first, its target only for a link.
bool record_status(int directory, const char* name, struct stat& status, bool& dangling) {
    dangling = false;
    if (fstatat(directory, name, &status, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (!S_ISLNK(status.st_mode)) return true;
    struct stat target {};
    if (fstatat(directory, name, &target, 0) == 0) status = target;
    else dangling = true;
    return true;
}

// Fills record from the status; external_path names the record for the
// stored-attribute lookup.
void describe(DirectoryRecord& record, const struct stat& status, bool dangling, const char* raw_name,
              const std::string& external_path) {
    unsigned natural = util::natural_attributes(status, dangling, raw_name);
    record.attribute = dangling ? natural : util::apply_stored_attributes(natural, external_path);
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
    DirectoryRecord record;
    while (dirent* raw = readdir(handle.get())) {
        struct stat status {};
        bool dangling = false;
        if (!record_status(fd, raw->d_name, status, dangling)) {
            status = {};
            dangling = true;  // vanished or unreadable: listed, but as nothing real
        }
        // The name's own bytes are joined to the directory, never a
        // converted form of them.
        external.resize(stem);
        external += raw->d_name;
        describe(record, status, dangling, raw->d_name, external);
        record.name = util::to_internal(raw->d_name);
        visit(record);
    }
    return true;
}

}  // namespace panels
