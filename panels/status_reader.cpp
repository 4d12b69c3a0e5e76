#include "panels/status_reader.h"

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "util/file_attributes.h"

namespace panels {

namespace {

constexpr std::size_t kChunk = 128;  // records taken at a time
// Fewer chunks than this are looked at by the caller alone: starting a
// thread costs more than it would save.
constexpr std::size_t kChunksForThreads = 4;
constexpr unsigned kMostWorkers = 3;
constexpr std::size_t kNameBlock = 64 * 1024;  // a name is at most 256 bytes

// Only regular files and directories carry user attributes on Linux.
bool may_carry_stored(mode_t mode) { return S_ISREG(mode) || S_ISDIR(mode); }

// The record's status, its target's for a link; dangling when the record
// vanished, is unreadable, or is a link to nothing (which keeps its own
// status).
struct stat final_status(int directory, const char* name, bool& dangling, bool& link) {
    struct stat status {};
    dangling = fstatat(directory, name, &status, AT_SYMLINK_NOFOLLOW) != 0;
    if (dangling) return {};  // listed, but as nothing real
    link = S_ISLNK(status.st_mode);
    if (link) {
        struct stat target {};
        if (fstatat(directory, name, &target, 0) == 0) status = target;
        else dangling = true;
    }
    return status;
}

// getxattrat(2), Linux 6.13 on: the stored value relative to the open
// directory, so the directory's own path is not walked again for every
// record. New system calls have one number on every architecture.
constexpr long kGetxattratCall = 464;
struct XattrArguments {
    std::uint64_t value;
    std::uint32_t size;
    std::uint32_t flags;
};
std::atomic<bool> relative_reads_missing{false};

// The stored attribute text of a record (through links), as getxattr
// answers it; by the full path where the kernel lacks the relative call or
// a system-call filter refuses it (reading a user attribute is never
// refused with EPERM otherwise), from then on for every record.
long read_stored_value(int directory, const char* name, const std::string& prefix, char* text, std::size_t room) {
    if (!relative_reads_missing.load(std::memory_order_relaxed)) {
        XattrArguments arguments{reinterpret_cast<std::uintptr_t>(text), static_cast<std::uint32_t>(room), 0};
        long length = syscall(kGetxattratCall, directory, name, 0, util::kAttributeXattrName, &arguments, sizeof arguments);
        if (length >= 0 || (errno != ENOSYS && errno != EPERM)) return length;
        relative_reads_missing.store(true, std::memory_order_relaxed);
    }
    std::string path = prefix + name;
    return static_cast<long>(getxattr(path.c_str(), util::kAttributeXattrName, text, room));
}

// The processors this process may run on (a container may allow fewer than
// the machine has).
unsigned usable_processors() {
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) return static_cast<unsigned>(CPU_COUNT(&allowed));
    return std::thread::hardware_concurrency();
}

unsigned worker_count() {
    unsigned processors = usable_processors();
    return std::min(processors > 1 ? processors - 1 : 0u, kMostWorkers);
}

}  // namespace

struct StatusReader::Chunk {
    const char* names[kChunk];
    RecordStatus statuses[kChunk];
    AttributeMemory::Entry kept[kChunk];
    std::size_t first = 0;  // the place of names[0] in the listing
    std::size_t count = 0;
    std::atomic<bool> done{false};
};

namespace {

// natural with the record's stored bits, read unless recall's memory knows
// there are none; recall learns what to remember of the record.
unsigned with_stored_bits(int directory, const char* name, const std::string& prefix, const struct stat& status,
                          bool carries, unsigned natural, Recall* recall) {
    bool known = carries && recall && recall->memory && recall->memory->known_plain(recall->position, status);
    bool plain = known;
    unsigned attribute = natural;
    if (carries && !known) {
        char text[util::kStoredValueRoom];
        long length = read_stored_value(directory, name, prefix, text, sizeof text);
        plain = length < 0 && (errno == ENODATA || errno == ENOTSUP || errno == EOPNOTSUPP);
        attribute = util::apply_stored_value(natural, text, length);
    }
    if (recall) {
        recall->read_stored = carries && !known;
        if (recall->memory) recall->kept = remembered_entry(status, plain, recall->memory->device(), recall->read_started);
    }
    return attribute;
}

}  // namespace

RecordStatus look_at_record(int directory, const char* name, const std::string& prefix, LocalTimeCache& times,
                            Recall* recall) {
    bool dangling = false;
    RecordStatus record;
    struct stat status = final_status(directory, name, dangling, record.link);
    unsigned natural = util::natural_attributes(status, dangling, name);
    bool carries = !dangling && may_carry_stored(status.st_mode);
    record.attribute = with_stored_bits(directory, name, prefix, status, carries, natural, recall);
    record.size = static_cast<std::int64_t>(status.st_size);
    record.time.nanoseconds = util::nanoseconds(status.st_mtim.tv_sec, status.st_mtim.tv_nsec);
    record.time.local = times.stamp(status.st_mtime);
    return record;
}

void read_stored_attributes_by_full_path(bool only) { relative_reads_missing.store(only); }

util::LocalStamp LocalTimeCache::stamp(std::time_t seconds) {
    Slot& slot = slots_[static_cast<std::uint64_t>(seconds) % slots_.size()];
    if (!slot.filled || slot.seconds != seconds) {
        slot.stamp = util::local_stamp(seconds);
        slot.seconds = seconds;
        slot.filled = true;
    }
    return slot.stamp;
}

StatusReader::StatusReader(int directory, std::string prefix, const AttributeMemory* memory, unsigned other_helpers)
    : directory_(directory),
      prefix_(std::move(prefix)),
      memory_(memory),
      read_started_(memory ? memory_clock() : 0),
      other_helpers_(other_helpers) {}

StatusReader::~StatusReader() {
    stopping_.store(true);
    {
        std::lock_guard<std::mutex> hold(lock_);
        closed_ = true;
    }
    work_arrived_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

char* StatusReader::store_name(const char* name) {
    std::size_t length = std::strlen(name) + 1;
    if (name_blocks_.empty() || block_used_ + length > kNameBlock) {
        name_blocks_.push_back(std::make_unique_for_overwrite<char[]>(std::max(kNameBlock, length)));
        block_used_ = 0;
    }
    char* copy = name_blocks_.back().get() + block_used_;
    std::memcpy(copy, name, length);
    block_used_ += length;
    return copy;
}

void StatusReader::add(const char* name) {
    if (count_ % kChunk == 0) {
        chunks_.push_back(std::make_unique<Chunk>());
        chunks_.back()->first = count_;
    }
    Chunk& chunk = *chunks_.back();
    chunk.names[chunk.count++] = store_name(name);
    ++count_;
    if (chunk.count < kChunk) return;
    submit(&chunk);
    if (chunks_.size() == kChunksForThreads) start_workers();
}

void StatusReader::finish() {
    if (!chunks_.empty() && chunks_.back()->count < kChunk) submit(chunks_.back().get());
    {
        std::lock_guard<std::mutex> hold(lock_);
        closed_ = true;
    }
    work_arrived_.notify_all();
}

const AttributeMemory::Entry& StatusReader::kept(std::size_t index) const {
    return chunks_[index / kChunk]->kept[index % kChunk];
}

const char* StatusReader::name(std::size_t index) const { return chunks_[index / kChunk]->names[index % kChunk]; }

void StatusReader::submit(Chunk* chunk) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        submitted_.push_back(chunk);
    }
    work_arrived_.notify_one();
}

// The oldest chunk nobody has taken; null when there is none (and, when
// waiting, none will come).
StatusReader::Chunk* StatusReader::take_submitted(bool wait) {
    std::unique_lock<std::mutex> hold(lock_);
    if (wait) work_arrived_.wait(hold, [this] { return !submitted_.empty() || closed_; });
    if (submitted_.empty() || stopping_.load(std::memory_order_relaxed)) return nullptr;
    Chunk* chunk = submitted_.front();
    submitted_.pop_front();
    return chunk;
}

void StatusReader::read_chunk(Chunk& chunk) {
    LocalTimeCache times;
    Recall recall;
    recall.memory = memory_;
    recall.read_started = read_started_;
    std::size_t reads = 0;
    for (std::size_t i = 0; i < chunk.count; ++i) {
        recall.position = chunk.first + i;
        chunk.statuses[i] = look_at_record(directory_, chunk.names[i], prefix_, times, &recall);
        chunk.kept[i] = recall.kept;
        reads += recall.read_stored;
    }
    stored_reads_.fetch_add(reads, std::memory_order_relaxed);
    chunk.done.store(true, std::memory_order_release);
    chunk.done.notify_all();
}

// Signals stay with the main thread: the workers block them all.
void StatusReader::start_workers() {
    unsigned wanted = worker_count();
    if (wanted <= other_helpers_) return;
    wanted -= other_helpers_;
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
    while (Chunk* chunk = take_submitted(true)) read_chunk(*chunk);
}

void StatusReader::help() {
    while (Chunk* chunk = take_submitted(false)) read_chunk(*chunk);
}

const RecordStatus& StatusReader::get(std::size_t index) {
    Chunk& chunk = *chunks_[index / kChunk];
    while (!chunk.done.load(std::memory_order_acquire)) {
        if (Chunk* other = take_submitted(false)) read_chunk(*other);
        else chunk.done.wait(false, std::memory_order_acquire);
    }
    return chunk.statuses[index % kChunk];
}

}  // namespace panels
