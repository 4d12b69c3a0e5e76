// The attribute bits, size and date of every record of one directory,
// looked at on a few threads at once. Each record costs two or three system
// calls of a few microseconds each, which dominates reading a large
// directory. The caller adds the names as it reads them; helper threads
// start on the first chunks while it is still reading, and once every name
// is in, the caller takes the records in order while later ones are still
// being looked at, helping with the looking whenever the next one is not
// ready yet.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "panels/attribute_memory.h"
#include "util/local_time.h"

namespace panels {

// One record as the panels show it; its name is the caller's.
struct RecordStatus {
    std::int64_t size = 0;
    unsigned attribute = 0;
    util::FileTime time;
    bool link = false;  // the record is a symbolic link (dangling or not)
};

// The local dates and times of the last modification times asked for,
// kept: records read together often share their time (an unpacked archive,
// a checkout), and the conversion to local time costs more than the rest of
// a record's bookkeeping. Such records come in the directory's own order,
// where a few times take turns, so a few are kept at once, each in the slot
// of its second. Lives for one chunk of records.
class LocalTimeCache {
public:
    util::LocalStamp stamp(std::time_t seconds);

private:
    struct Slot {
        bool filled = false;
        std::time_t seconds = 0;
        util::LocalStamp stamp{};
    };
    std::array<Slot, 16> slots_{};
};

// How the reading of one record uses the directory's attribute memory.
struct Recall {
    const AttributeMemory* memory = nullptr;
    std::int64_t read_started = 0;  // memory_clock() as the reading began
    std::size_t position = 0;       // the record's place in the listing
    AttributeMemory::Entry kept;    // set: what to remember of it
    bool read_stored = false;       // set: user.wex.attrib was read
};

// What one record of the open directory `directory` looks like: its own
// status, its target's for a link, and user.wex.attrib (through links),
// unless recall's memory knows the record carries none. prefix is the
// directory's path in the system encoding, ending in '/', for kernels that
// can read the attribute only by full path. A record that vanished or
// cannot be looked at has the bits of a dangling link.
RecordStatus look_at_record(int directory, const char* name, const std::string& prefix, LocalTimeCache& times,
                            Recall* recall = nullptr);

// Reads user.wex.attrib by full path only, as kernels before 6.13 must
// (false goes back to trying the relative call); for tests of that route.
void read_stored_attributes_by_full_path(bool only);

class StatusReader {
public:
    // Records of the open directory `directory`, whose path in the system
    // encoding is prefix (ending in '/'). The directory must stay open as
    // long as the reader lives, and so must memory, when given: records it
    // knows are not asked for their stored attribute. Threads are started
    // only where they pay, fewer by other_helpers: threads of the caller's
    // that will help().
    StatusReader(int directory, std::string prefix, const AttributeMemory* memory = nullptr,
                 unsigned other_helpers = 0);
    ~StatusReader();
    StatusReader(const StatusReader&) = delete;
    StatusReader& operator=(const StatusReader&) = delete;

    // The next record's name (copied); then, once every name is added,
    // finish().
    void add(const char* name);
    void finish();

    std::size_t size() const { return count_; }
    const char* name(std::size_t index) const;
    // Record index (after finish), waiting for or looking at it as needed.
    const RecordStatus& get(std::size_t index);

    // Looks at records nobody has taken yet until none are left (after
    // finish): a thread with nothing else to do lends a hand.
    void help();

    // What to remember of record index (after get(index)).
    const AttributeMemory::Entry& kept(std::size_t index) const;
    // How many stored attributes were read (after get of every record).
    std::size_t stored_reads() const { return stored_reads_.load(); }

    std::size_t thread_count() const { return workers_.size(); }

private:
    struct Chunk;

    void submit(Chunk* chunk);
    Chunk* take_submitted(bool wait);
    void read_chunk(Chunk& chunk);
    void work();
    void start_workers();
    char* store_name(const char* name);

    int directory_;
    std::string prefix_;
    const AttributeMemory* memory_;
    std::int64_t read_started_;
    unsigned other_helpers_;
    std::atomic<std::size_t> stored_reads_{0};
    std::size_t count_ = 0;
    std::vector<std::unique_ptr<Chunk>> chunks_;
    std::vector<std::unique_ptr<char[]>> name_blocks_;
    std::size_t block_used_ = 0;

    std::mutex lock_;  // guards submitted_ and closed_
    std::condition_variable work_arrived_;
    std::deque<Chunk*> submitted_;
    bool closed_ = false;
    std::atomic<bool> stopping_{false};

    std::vector<std::thread> workers_;
};

}  // namespace panels
