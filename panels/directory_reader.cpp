#include "panels/directory_reader.h"

#include <dirent.h>
#include <pthread.h>
#include <signal.h>

#include <memory>
#include <system_error>
#include <thread>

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

// A directory whose names are all read and whose records are being looked
// at by the status reader (which needs the directory open).
struct Listing {
    explicit Listing(const std::string& external) : handle(external) {}
    DirectoryHandle handle;
    std::unique_ptr<StatusReader> statuses;
};

// Opens the directory at external (the system encoding) and reads every
// name; helper threads look at the first records meanwhile. Null when it
// cannot be opened.
std::unique_ptr<Listing> list_directory(const std::string& external) {
    auto listing = std::make_unique<Listing>(external);
    if (!listing->handle.get()) return nullptr;
    std::string prefix = external;
    if (prefix.empty() || prefix.back() != '/') prefix += '/';
    listing->statuses = std::make_unique<StatusReader>(dirfd(listing->handle.get()), prefix);
    while (dirent* raw = readdir(listing->handle.get())) listing->statuses->add(raw->d_name);
    listing->statuses->finish();
    return listing;
}

// The read started early, at most one.
struct EarlyRead {
    bool started = false;
    std::string external;
    std::thread thread;
    std::unique_ptr<Listing> listing;  // the thread's result, once joined
};

EarlyRead& early_read() {
    static EarlyRead read;
    return read;
}

// What the early read found, when it read external; it is over either way.
std::unique_ptr<Listing> take_early_read(const std::string& external) {
    EarlyRead& early = early_read();
    if (!early.started) return nullptr;
    wait_for_early_read();
    early.started = false;
    std::unique_ptr<Listing> listing = std::move(early.listing);
    return early.external == external ? std::move(listing) : nullptr;
}

}  // namespace

void start_early_read(const std::string& path) {
    drop_early_read();
    EarlyRead& early = early_read();
    early.external = util::to_external(path);
    // Signals stay with the main thread, as for the reader's helpers.
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    try {
        early.thread = std::thread([&early] { early.listing = list_directory(early.external); });
        early.started = true;
    } catch (const std::system_error&) {
        // No thread to be had: the panel reads the directory itself.
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

void wait_for_early_read() {
    EarlyRead& early = early_read();
    if (early.thread.joinable()) early.thread.join();
}

void drop_early_read() { take_early_read(std::string()); }

bool read_directory(const std::string& path, const std::function<void(const DirectoryRecord&)>& visit,
                    const std::function<void(std::size_t)>& expect) {
    std::string external = util::to_external(path);
    std::unique_ptr<Listing> listing = take_early_read(external);
    if (!listing) listing = list_directory(external);
    if (!listing) return false;
    StatusReader& statuses = *listing->statuses;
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
    return true;
}

}  // namespace panels
