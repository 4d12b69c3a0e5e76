/*
 * Remembers, for one directory, the inode and status-change time of its entries in a file under
 * the user's cache folder, so that a later run can recognise entries already found plain. The
 * constructor maps the file of an earlier run, and known_plain compares a fresh stat result with
 * it. remembered_entry builds the new records, and keep writes them out when they differ from
 * those loaded. Failures are not reported: a file that cannot be read or written just means that
 * nothing is remembered.
 */
#include "panels/attribute_memory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>

#include "util/write_all.h"

namespace panels {

namespace {

// Header and entries are stored as raw memory, so a change to the layout of FileHeader or Entry
// needs a new magic, or old files may be misread.
constexpr char kMagic[8] = {'w', 'e', 'x', 'a', 't', 't', 'r', '1'};
constexpr std::int64_t kSecond = 1'000'000'000;
// Older than this, a status-change time cannot be shared by a later change.
constexpr std::int64_t kSettled = 2 * kSecond;
// Memories kept at most; the oldest go when a new one would pass this.
constexpr std::size_t kMostMemories = 200;
// Lower than kMostMemories, so that a full folder is not pruned again at the next new file.
constexpr std::size_t kMemoriesAfterPruning = 150;
constexpr std::size_t kEntriesPerWrite = 4096;

// Four 8-byte fields, 32 bytes without padding. The entries follow directly in the file, so this
// size also sets their alignment in the mapping.
struct FileHeader {
    char magic[8];
    std::uint64_t device;
    std::uint64_t inode;
    std::uint64_t count;
};

std::atomic<std::int64_t> clock_offset{0};

std::int64_t changed_time(const struct stat& status) {
    return static_cast<std::int64_t>(status.st_ctim.tv_sec) * kSecond + status.st_ctim.tv_nsec;
}

// Makes the folder of the memories when missing; true when it is a folder
// only this user can write to.
bool prepare_folder(const std::string& folder) {
    // Makes the cache folder itself when missing. Its result is ignored because the next mkdir
    // fails if the parent is not there.
    mkdir(folder.substr(0, folder.rfind('/')).c_str(), 0700);
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat status {};
    // lstat, so a symbolic link standing in the folder's place is refused rather than followed.
    if (lstat(folder.c_str(), &status) != 0) return false;
    return S_ISDIR(status.st_mode) && status.st_uid == geteuid() && (status.st_mode & 022) == 0;
}

// Device 2049 and inode 255 give "/attributes-801-ff". The longest name takes 46 bytes with its
// null, well within the buffer.
std::string memory_file(const std::string& folder, std::uint64_t device, std::uint64_t inode) {
    char name[64];
    std::snprintf(name, sizeof name, "/attributes-%llx-%llx", static_cast<unsigned long long>(device),
                  static_cast<unsigned long long>(inode));
    return folder + name;
}

// Removes the memories least recently written until kMemoriesAfterPruning
// are left, once there are more than kMostMemories.
void prune(const std::string& folder) {
    DIR* handle = opendir(folder.c_str());
    if (!handle) return;
    std::vector<std::pair<std::int64_t, std::string>> memories;
    while (dirent* entry = readdir(handle)) {
        // The prefix also matches temporary files left behind by an interrupted keep, so those age
        // out as well.
        if (std::strncmp(entry->d_name, "attributes-", 11) != 0) continue;
        struct stat status {};
        if (fstatat(dirfd(handle), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
        memories.emplace_back(static_cast<std::int64_t>(status.st_mtim.tv_sec), entry->d_name);
    }
    if (memories.size() > kMostMemories) {
        std::sort(memories.begin(), memories.end());
        // With 201 memories, i runs from 0 to 50: the 51 oldest go and 150 stay.
        for (std::size_t i = 0; i + kMemoriesAfterPruning < memories.size(); ++i)
            unlinkat(dirfd(handle), memories[i].second.c_str(), 0);
    }
    closedir(handle);
}

}  // namespace

// Each early return comes before entries_ and count_ are set, so they refer only to a file that
// passed all the checks.
AttributeMemory::AttributeMemory(const struct stat& directory, const std::string& cache)
    : device_(static_cast<std::uint64_t>(directory.st_dev)), inode_(static_cast<std::uint64_t>(directory.st_ino)) {
    if (cache.empty()) return;
    file_ = memory_file(cache + "/wex", device_, inode_);
    int fd = open(file_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return;
    struct stat status {};
    FileHeader header{};
    // The size check comes first because the subtraction of the header size below would otherwise
    // wrap around.
    bool valid = fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == geteuid() &&
                 static_cast<std::size_t>(status.st_size) >= sizeof header;
    if (valid) {
        mapped_bytes_ = static_cast<std::size_t>(status.st_size);
        mapping_ = mmap(nullptr, mapped_bytes_, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        if (mapping_ == MAP_FAILED) mapping_ = nullptr;
    }
    // The mapping outlives the descriptor, and it still shows the old file after keep has renamed
    // a new one into place.
    close(fd);
    if (!mapping_) return;
    std::memcpy(&header, mapping_, sizeof header);
    // The stored count must equal the number of entries that fit, with no bytes left over, so a
    // truncated file is rejected and no index below count_ reads past the mapping.
    std::size_t room = (mapped_bytes_ - sizeof header) / sizeof(Entry);
    if (std::memcmp(header.magic, kMagic, sizeof kMagic) != 0 || header.device != device_ || header.inode != inode_ ||
        header.count != room || (mapped_bytes_ - sizeof header) % sizeof(Entry) != 0)
        return;
    entries_ = reinterpret_cast<const Entry*>(static_cast<const char*>(mapping_) + sizeof header);
    count_ = room;
}

AttributeMemory::~AttributeMemory() {
    if (mapping_) munmap(mapping_, mapped_bytes_);
}

// Sorts positions, not entries, since the mapping is read-only. The index is built at the first
// lookup that needs it, once, even when several threads ask together. The returned pointer leads
// into the mapping and dies with this object.
const AttributeMemory::Entry* AttributeMemory::by_inode(std::uint64_t inode) const {
    std::call_once(sorted_once_, [this] {
        sorted_.resize(count_);
        for (std::size_t i = 0; i < count_; ++i) sorted_[i] = static_cast<std::uint32_t>(i);
        std::sort(sorted_.begin(), sorted_.end(),
                  [this](std::uint32_t a, std::uint32_t b) { return entries_[a].inode < entries_[b].inode; });
    });
    auto at = std::lower_bound(sorted_.begin(), sorted_.end(), inode,
                               [this](std::uint32_t position, std::uint64_t wanted) { return entries_[position].inode < wanted; });
    return at != sorted_.end() && entries_[*at].inode == inode ? &entries_[*at] : nullptr;
}

// position is a hint: while the directory is read in the same order as before, the entry is found
// there at once, and by_inode is needed only when the order has shifted. An entry on another
// device is refused, because inode numbers are unique only within one.
bool AttributeMemory::known_plain(std::size_t position, const struct stat& status) const {
    if (count_ == 0 || static_cast<std::uint64_t>(status.st_dev) != device_) return false;
    auto inode = static_cast<std::uint64_t>(status.st_ino);
    const Entry* entry = position < count_ && entries_[position].inode == inode ? &entries_[position] : by_inode(inode);
    return entry && entry->changed != kUnknown && entry->changed == changed_time(status);
}

// Order counts: the same entries in another order are written again, which keeps the position hint
// of known_plain useful.
bool AttributeMemory::same_as_loaded(std::size_t count, const std::function<Entry(std::size_t)>& entry_at) const {
    if (count != count_) return false;
    for (std::size_t i = 0; i < count; ++i) {
        Entry entry = entry_at(i);
        if (entry.inode != entries_[i].inode || entry.changed != entries_[i].changed) return false;
    }
    return true;
}

// entry_at may be called twice for an index, once to compare and once to write, so it must give
// the same answer both times.
void AttributeMemory::keep(std::size_t count, const std::function<Entry(std::size_t)>& entry_at) const {
    if (file_.empty() || same_as_loaded(count, entry_at)) return;
    std::string folder = file_.substr(0, file_.rfind('/'));
    if (!prepare_folder(folder)) return;
    FileHeader header{};
    std::memcpy(header.magic, kMagic, sizeof kMagic);
    header.device = device_;
    header.inode = inode_;
    header.count = count;
    // Written aside and renamed into place: a reader never sees half a file.
    std::string temporary = file_ + "." + std::to_string(getpid()) + ".new";
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return;
    bool written = util::write_all(fd, &header, sizeof header);
    std::vector<Entry> block;
    block.reserve(kEntriesPerWrite);
    // Advances by the size of the block just written: 10000 entries go out as 4096, 4096 and 1808.
    for (std::size_t i = 0; written && i < count; i += block.size()) {
        block.clear();
        for (std::size_t k = i; k < count && block.size() < kEntriesPerWrite; ++k) block.push_back(entry_at(k));
        written = util::write_all(fd, block.data(), block.size() * sizeof(Entry));
    }
    // close stands first so that it runs even after a failed write; its own failure also discards
    // the file.
    written = close(fd) == 0 && written;
    // Asked before the rename, after which the file exists in any case. Replacing a memory does
    // not raise their number, so only a new one calls for pruning.
    bool fresh = !mapping_ && access(file_.c_str(), F_OK) != 0;
    if (!written || rename(temporary.c_str(), file_.c_str()) != 0) {
        unlink(temporary.c_str());
        return;
    }
    if (fresh) prune(folder);
}

AttributeMemory::Entry remembered_entry(const struct stat& status, bool plain, std::uint64_t device,
                                        std::int64_t read_started) {
    AttributeMemory::Entry entry;
    entry.inode = static_cast<std::uint64_t>(status.st_ino);
    // The change time is recorded only if it had settled when reading began. Otherwise a later
    // change could carry the same time and known_plain would take the changed entry for the
    // remembered one.
    if (plain && static_cast<std::uint64_t>(status.st_dev) == device && settled_at(status.st_ctim, read_started))
        entry.changed = changed_time(status);
    return entry;
}

// For a moment of 10 s, a time of 7.9 s is settled and one of exactly 8 s is not.
bool settled_at(const struct timespec& time, std::int64_t moment) {
    return static_cast<std::int64_t>(time.tv_sec) * kSecond + time.tv_nsec < moment - kSettled;
}

// Relative values are passed over, since they would depend on the current directory. Given the
// empty result, the constructor sets no file and keep writes nothing.
std::string user_cache_folder() {
    if (const char* base = std::getenv("XDG_CACHE_HOME"); base && base[0] == '/') return base;
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') return std::string(home) + "/.cache";
    return {};
}

// The real-time clock, because the result is compared with file times, which count from the same
// epoch.
std::int64_t memory_clock() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::int64_t>(now.tv_sec) * kSecond + now.tv_nsec + clock_offset.load(std::memory_order_relaxed);
}

// Replaces the earlier offset rather than adding to it; 0 restores the real time.
void shift_memory_clock(std::int64_t offset) { clock_offset.store(offset, std::memory_order_relaxed); }

}  // namespace panels
