/*
 * Reads a directory into records in one pass: all names first, then the status of each, with the
 * attribute memory of the last reading to spare system calls. list_directory does the work and
 * saves the new memory at the end; read_directory only hands its finished records to callbacks.
 */
#include "panels/directory_reader.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>
#include <vector>

#include "panels/attribute_memory.h"
#include "panels/record_status.h"
#include "util/encoding.h"

namespace panels {

namespace {

// The open directory, closed when the reading ends.
struct OpenDirectory {
    explicit OpenDirectory(const std::string& external) : handle(opendir(external.c_str())) {}
    ~OpenDirectory() {
        if (handle) closedir(handle);
    }
    OpenDirectory(const OpenDirectory&) = delete;
    OpenDirectory& operator=(const OpenDirectory&) = delete;
    DIR* handle;
};

// Every name of the directory, in the order the system returns them.
std::vector<std::string> list_names(DIR* handle) {
    // Each name is copied, since the next readdir may overwrite the entry it returned.
    std::vector<std::string> names;
    while (dirent* raw = readdir(handle)) names.emplace_back(raw->d_name);
    return names;
}

}  // namespace

std::string listing_path(const std::string& path) {
    std::string external = util::to_external(path);
    if (!external.empty() && external.back() != '/') external += '/';
    return external;
}

bool list_directory(const std::string& path, std::vector<DirectoryRecord>& records) {
    records.clear();
    std::string external = listing_path(path);
    OpenDirectory directory(external);
    if (!directory.handle) return false;
    int fd = dirfd(directory.handle);
    // What is known of a large directory's records from its last reading.
    std::unique_ptr<AttributeMemory> memory;
    struct stat self {};
    if (fstat(fd, &self) == 0) memory = std::make_unique<AttributeMemory>(self, user_cache_folder());
    Recall recall;
    recall.memory = memory.get();
    // Taken before any name is read, so that a change made during the reading cannot count as
    // older than its start.
    recall.read_started = memory ? memory_clock() : 0;

    std::vector<std::string> names = list_names(directory.handle);
    // From 512 names on, one entry per name is collected; with 511, kept stays empty and nothing
    // is saved.
    bool remember = memory && names.size() >= AttributeMemory::kWorthRemembering;
    std::vector<AttributeMemory::Entry> kept(remember ? names.size() : 0);
    records.resize(names.size());
    LocalTimeCache times;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The position is the place in the system's listing order, the same index under which keep
        // stores the entry below.
        recall.position = i;
        RecordStatus status = look_at_record(fd, names[i].c_str(), external, times, &recall);
        if (remember) kept[i] = recall.kept;
        DirectoryRecord& record = records[i];
        record.size = status.size;
        record.attribute = status.attribute;
        record.time = status.time;
        record.link = status.link;
        // The system calls need the name's original bytes, so only the record gets the converted
        // form.
        record.name = util::to_internal(names[i]);
    }
    if (remember) memory->keep(names.size(), [&kept](std::size_t i) { return kept[i]; });
    return true;
}

bool read_directory(const std::string& path, const std::function<void(const DirectoryRecord&)>& visit,
                    const std::function<void(std::size_t)>& expect) {
    std::vector<DirectoryRecord> records;
    if (!list_directory(path, records)) return false;
    // Announces the count before the first visit. The directory is already closed by then, as
    // list_directory has returned.
    if (expect) expect(records.size());
    for (const DirectoryRecord& record : records) visit(record);
    return true;
}

}  // namespace panels
