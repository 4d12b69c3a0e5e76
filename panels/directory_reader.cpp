#include "panels/directory_reader.h"

#include <dirent.h>

#include <vector>

#include "panels/status_reader.h"
#include "util/encoding.h"

namespace panels {

namespace {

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

    // Every name first, so that the records can be looked at in parallel.
    std::string arena;
    std::vector<std::size_t> starts;
    while (dirent* raw = readdir(handle.get())) {
        starts.push_back(arena.size());
        arena += raw->d_name;
        arena += '\0';
    }
    std::vector<const char*> names(starts.size());
    for (std::size_t i = 0; i < starts.size(); ++i) names[i] = arena.data() + starts[i];

    StatusReader statuses(fd, external, names);
    DirectoryRecord record;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const RecordStatus& status = statuses.get(i);
        record.size = status.size;
        record.attribute = status.attribute;
        record.date = status.date;
        record.time = status.time;
        record.name = util::to_internal(names[i]);
        visit(record);
    }
    return true;
}

}  // namespace panels
