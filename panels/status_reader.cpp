#include "panels/status_reader.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <algorithm>
#include <system_error>

#include "util/dos_time.h"
#include "util/file_attributes.h"

namespace panels {

namespace {

constexpr std::size_t kChunk = 128;  // records claimed at a time
// Fewer chunks than this are looked at by the caller alone: starting a
// thread costs more than it would save.
constexpr std::size_t kChunksForThreads = 4;
constexpr unsigned kMostWorkers = 3;

// Only regular files and directories carry user attributes on Linux.
bool may_carry_stored(mode_t mode) { return S_ISREG(mode) || S_ISDIR(mode); }

// The record's status, its target's for a link; dangling when the record
// vanished, is unreadable, or is a link to nothing.
struct stat final_status(int directory, const char* name, bool& dangling) {
    struct stat status {};
    dangling = fstatat(directory, name, &status, AT_SYMLINK_NOFOLLOW) != 0;
    if (dangling) return {};  // listed, but as nothing real
    if (S_ISLNK(status.st_mode)) {
        struct stat target {};
        if (fstatat(directory, name, &target, 0) == 0) status = target;
        else dangling = true;
    }
    return status;
}

unsigned worker_count(std::size_t chunks) {
    if (chunks < kChunksForThreads) return 0;
    unsigned processors = std::thread::hardware_concurrency();
    unsigned helpers = processors > 1 ? processors - 1 : 0;
    return static_cast<unsigned>(std::min<std::size_t>({helpers, kMostWorkers, chunks - 1}));
}

}  // namespace

RecordStatus look_at_record(int directory, const char* name, const std::string& path) {
    bool dangling = false;
    struct stat status = final_status(directory, name, dangling);
    RecordStatus record;
    unsigned natural = util::natural_attributes(status, dangling, name);
    record.attribute = natural;
    if (!dangling && may_carry_stored(status.st_mode)) {
        char text[util::kStoredValueRoom];
        long length = static_cast<long>(getxattr(path.c_str(), util::kAttributeXattrName, text, sizeof text));
        record.attribute = util::apply_stored_value(natural, text, length);
    }
    record.size = static_cast<std::int64_t>(status.st_size);
    util::DosTimestamp stamp = util::dos_timestamp(status.st_mtime);
    record.date = stamp.date;
    record.time = stamp.time;
    return record;
}

StatusReader::StatusReader(int directory, std::string prefix, const std::vector<const char*>& names)
    : directory_(directory),
      prefix_(std::move(prefix)),
      names_(names),
      statuses_(names.size()),
      chunk_count_((names.size() + kChunk - 1) / kChunk),
      chunk_done_(new std::atomic<bool>[chunk_count_]) {
    for (std::size_t i = 0; i < chunk_count_; ++i) chunk_done_[i].store(false, std::memory_order_relaxed);
    start_workers();
}

StatusReader::~StatusReader() {
    stopping_.store(true);
    for (std::thread& worker : workers_) worker.join();
}

// Signals stay with the main thread: the workers block them all.
void StatusReader::start_workers() {
    unsigned wanted = worker_count(chunk_count_);
    if (wanted == 0) return;
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    try {
        for (unsigned i = 0; i < wanted; ++i) workers_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
        // No more threads to be had: those started, and the caller, do it all.
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

void StatusReader::work() {
    std::string path;
    while (!stopping_.load(std::memory_order_relaxed) && read_next_chunk(path)) {
    }
}

// Claims the first chunk nobody has claimed and looks at its records;
// false when every chunk is claimed.
bool StatusReader::read_next_chunk(std::string& path) {
    std::size_t chunk = next_chunk_.fetch_add(1);
    if (chunk >= chunk_count_) return false;
    std::size_t first = chunk * kChunk;
    std::size_t last = std::min(first + kChunk, names_.size());
    for (std::size_t i = first; i < last; ++i) {
        path.assign(prefix_);
        path += names_[i];
        statuses_[i] = look_at_record(directory_, names_[i], path);
    }
    chunk_done_[chunk].store(true, std::memory_order_release);
    chunk_done_[chunk].notify_all();
    return true;
}

const RecordStatus& StatusReader::get(std::size_t index) {
    std::atomic<bool>& done = chunk_done_[index / kChunk];
    while (!done.load(std::memory_order_acquire)) {
        if (!read_next_chunk(caller_path_)) done.wait(false, std::memory_order_acquire);
    }
    return statuses_[index];
}

}  // namespace panels
