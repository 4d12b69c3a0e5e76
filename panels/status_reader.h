// The attribute bits, size and date of every record of one directory,
// looked at on a few threads at once. Each record costs two or three system
// calls of a few microseconds each, which dominates reading a large
// directory; the caller takes the records in order while later ones are
// still being looked at, and helps with the looking whenever the next
// record is not ready yet.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace panels {

// One record as the panels show it; its name is the caller's.
struct RecordStatus {
    std::int64_t size = 0;
    unsigned attribute = 0;
    std::uint16_t date = 0;
    std::uint16_t time = 0;
};

// What one record of the open directory `directory` looks like: its own
// status, its target's for a link, and user.wex.attrib (through links) read
// from path, the record's full path in the system encoding. A record that
// vanished or cannot be looked at has the bits of a dangling link.
RecordStatus look_at_record(int directory, const char* name, const std::string& path);

class StatusReader {
public:
    // names are records of the open directory `directory`, whose path in
    // the system encoding is prefix (ending in '/'). Both must outlive the
    // reader. Threads are started only where they pay.
    StatusReader(int directory, std::string prefix, const std::vector<const char*>& names);
    ~StatusReader();
    StatusReader(const StatusReader&) = delete;
    StatusReader& operator=(const StatusReader&) = delete;

    // Record index, waiting for (or looking at) it when it is not ready.
    const RecordStatus& get(std::size_t index);

    std::size_t thread_count() const { return workers_.size(); }

private:
    bool read_next_chunk(std::string& path);
    void work();
    void start_workers();

    int directory_;
    std::string prefix_;
    const std::vector<const char*>& names_;
    std::vector<RecordStatus> statuses_;
    std::size_t chunk_count_;
    std::unique_ptr<std::atomic<bool>[]> chunk_done_;
    std::atomic<std::size_t> next_chunk_{0};
    std::atomic<bool> stopping_{false};
    std::string caller_path_;
    std::vector<std::thread> workers_;
};

}  // namespace panels
