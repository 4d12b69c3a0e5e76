#include "panels/directory_reader.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>

#include "panels/attribute_memory.h"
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

bool read_directory(const std::string& path, const std::function<void(const DirectoryRecord&)>& visit,
                    const std::function<void(std::size_t)>& expect) {
    std::string external = util::to_external(path);
    DirectoryHandle handle(external);
    if (!handle.get()) return false;
    int fd = dirfd(handle.get());
    if (external.empty() || external.back() != '/') external += '/';

    struct stat self {};
    bool remembering = fstat(fd, &self) == 0;
    std::unique_ptr<AttributeMemory> memory = remembering ? std::make_unique<AttributeMemory>(self) : nullptr;
    // Helper threads look at the first records while the rest are read.
    StatusReader statuses(fd, external, memory.get());
    while (dirent* raw = readdir(handle.get())) statuses.add(raw->d_name);
    statuses.finish();
    if (expect) expect(statuses.size());

    DirectoryRecord record;
    for (std::size_t i = 0; i < statuses.size(); ++i) {
        const RecordStatus& status = statuses.get(i);
        record.size = status.size;
        record.attribute = status.attribute;
        record.date = status.date;
        record.time = status.time;
        record.name = util::to_internal(statuses.name(i));
        visit(record);
    }
    if (memory && statuses.size() >= AttributeMemory::kWorthRemembering)
        memory->keep(statuses.size(), [&statuses](std::size_t i) { return statuses.kept(i); });
    return true;
}

}  // namespace panels
