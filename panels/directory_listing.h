// One directory opened and its names listed, while the status of its
// records is looked at on helper threads: the part of reading a directory
// that needs no interpreter, so it can run on any thread.
#pragma once

#include <dirent.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "panels/attribute_memory.h"
#include "panels/status_reader.h"

namespace panels {

// The path in the system encoding of the directory at path (internal
// encoding), ending in '/' (empty for an empty path).
std::string listing_path(const std::string& path);

class DirectoryListing {
public:
    // The directory whose path in the system encoding is external (ending
    // in '/'), with the attribute memory kept in cache_folder (none when
    // empty); nullptr when it cannot be opened. other_helpers: threads of
    // the caller's that will help to look at the records.
    static std::unique_ptr<DirectoryListing> open(const std::string& external, const std::string& cache_folder,
                                                  unsigned other_helpers = 0);
    ~DirectoryListing();
    DirectoryListing(const DirectoryListing&) = delete;
    DirectoryListing& operator=(const DirectoryListing&) = delete;

    // The directory's own status, taken before its names were read.
    const struct stat& status() const { return status_; }
    StatusReader& statuses() { return *statuses_; }
    // Remembers which records carried no stored attribute, for the next
    // reading (after every record was taken).
    void remember() const;
    // A thread helping to look at the records, joined before the listing
    // goes.
    void adopt_helper(std::thread helper) { helper_ = std::move(helper); }

private:
    DirectoryListing() = default;

    DIR* handle_ = nullptr;
    struct stat status_ {};
    // The reader uses the open directory and the memory: it goes first.
    std::unique_ptr<AttributeMemory> memory_;
    std::unique_ptr<StatusReader> statuses_;
    std::thread helper_;
};

}  // namespace panels
