// Which entries of a large directory carried no stored attribute
// (user.wex.attrib) when it was last read, so that reading it again can
// skip that system call for them: on a directory of 100,000 files it is
// half of all the system calls made.
//
// Every change of an extended attribute changes the file's status-change
// time. An entry is remembered with that time, and only when the time was
// already more than two seconds old when the reading began; a file system
// whose clock ticks in whole seconds then still gives any later change a
// time of its own. An entry is taken as plain again only when its inode,
// its device and that time are all unchanged.
//
// The memory of a directory is one file in the user's cache folder
// ($XDG_CACHE_HOME/wex, or ~/.cache/wex), named after the directory's
// device and inode. A missing, foreign or damaged file is not used; a
// folder others may write to is never written to. Nothing
// here is ever reported: the memory only saves time.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace panels {

class AttributeMemory {
public:
    // One entry, by its place in the listing. changed is the status-change
    // time in nanoseconds, or kUnknown when the entry is not remembered.
    struct Entry {
        std::uint64_t inode = 0;
        std::int64_t changed = INT64_MIN;
    };
    static constexpr std::int64_t kUnknown = INT64_MIN;
    // Smaller directories are read fast enough without.
    static constexpr std::size_t kWorthRemembering = 512;

    // What was kept for the directory of this status (nothing when none),
    // in the user's cache folder (see user_cache_folder).
    AttributeMemory(const struct stat& directory, const std::string& cache_folder);
    ~AttributeMemory();
    AttributeMemory(const AttributeMemory&) = delete;
    AttributeMemory& operator=(const AttributeMemory&) = delete;

    std::size_t size() const { return count_; }
    std::uint64_t device() const { return device_; }
    // True when the entry at position, whose final status this is, is
    // known to carry no stored attribute. Safe from several threads.
    bool known_plain(std::size_t position, const struct stat& status) const;

    // Keeps count entries, entry_at(position) each, for the next reading,
    // unless they are what was loaded.
    void keep(std::size_t count, const std::function<Entry(std::size_t)>& entry_at) const;

private:
    bool same_as_loaded(std::size_t count, const std::function<Entry(std::size_t)>& entry_at) const;

    const Entry* by_inode(std::uint64_t inode) const;

    std::uint64_t device_;
    std::uint64_t inode_;
    std::string file_;  // empty: no usable folder
    void* mapping_ = nullptr;
    std::size_t mapped_bytes_ = 0;
    const Entry* entries_ = nullptr;
    std::size_t count_ = 0;
    // Positions sorted by inode, made when an entry is not where it was.
    mutable std::once_flag sorted_once_;
    mutable std::vector<std::uint32_t> sorted_;
};

// The entry to keep for a record of the directory on `device` whose final
// status this is, read by a reading that began at `read_started`
// (nanoseconds since the epoch). plain: the stored-attribute read answered
// that there is none.
AttributeMemory::Entry remembered_entry(const struct stat& status, bool plain, std::uint64_t device,
                                        std::int64_t read_started);

// True when a time the file system gave was already so old at moment
// (memory_clock) that no later change can be given the same time, however
// coarsely the file system's clock ticks.
bool settled_at(const struct timespec& time, std::int64_t moment);

// The user's cache folder from the environment; empty when it names none.
std::string user_cache_folder();

// Nanoseconds since the epoch, as the reading of a directory starts.
std::int64_t memory_clock();
// Moves memory_clock by offset nanoseconds: for tests, whose files are
// always new.
void shift_memory_clock(std::int64_t offset);

}  // namespace panels
