#include "panels/directory_prefetch.h"

#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <exception>
#include <future>
#include <system_error>
#include <thread>
#include <utility>

#include "panels/attribute_memory.h"

namespace panels {

namespace {

bool same_time(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

class Prefetch {
public:
    Prefetch(std::string external, std::string cache, std::thread thread,
             std::future<std::unique_ptr<DirectoryListing>> listed, std::int64_t began)
        : external_(std::move(external)),
          cache_(std::move(cache)),
          thread_(std::move(thread)),
          listed_(std::move(listed)),
          began_(began) {}
    ~Prefetch() { spend(); }
    Prefetch(const Prefetch&) = delete;
    Prefetch& operator=(const Prefetch&) = delete;

    // True for a reading of the directory at external that would keep its
    // attribute memory where the prefetch looked for it (the init file may
    // have moved the user's cache folder).
    bool serves(const std::string& external) const {
        return external == external_ && user_cache_folder() == cache_;
    }
    void wait_listed() const {
        if (listed_.valid()) listed_.wait();
    }

    // The listing, once the names are all in, with the thread that is still
    // looking at records now its own; nullptr when the directory could not
    // be opened.
    std::unique_ptr<DirectoryListing> spend() {
        if (!thread_.joinable()) return nullptr;
        std::unique_ptr<DirectoryListing> listing = listed_.get();
        if (listing) listing->adopt_helper(std::move(thread_));
        else thread_.join();
        return listing;
    }

    // True when the directory at the path is still the one listed, and
    // nothing in it has changed since the listing began.
    bool still_good(const DirectoryListing& listing) const {
        struct stat now {};
        if (stat(external_.c_str(), &now) != 0) return false;
        const struct stat& then = listing.status();
        return now.st_dev == then.st_dev && now.st_ino == then.st_ino && same_time(now.st_mtim, then.st_mtim) &&
               same_time(now.st_ctim, then.st_ctim) && settled_at(then.st_mtim, began_) &&
               settled_at(then.st_ctim, began_);
    }

private:
    std::string external_;
    std::string cache_;
    std::thread thread_;
    std::future<std::unique_ptr<DirectoryListing>> listed_;
    std::int64_t began_;
};

std::unique_ptr<Prefetch>& pending() {
    static std::unique_ptr<Prefetch> prefetch;
    return prefetch;
}

// Lists the directory, hands the listing over, then helps to look at its
// records until none are left. This thread is one of the helpers: the
// program's start keeps a processor busy.
void prefetch_work(const std::string& external, const std::string& cache,
                   std::promise<std::unique_ptr<DirectoryListing>> listed) {
    std::unique_ptr<DirectoryListing> listing;
    try {
        listing = DirectoryListing::open(external, cache, 1);
    } catch (const std::exception&) {
        // Out of memory or threads: the directory is read when it is shown.
    }
    DirectoryListing* own = listing.get();  // joins this thread before it goes
    listed.set_value(std::move(listing));
    if (own) own->statuses().help();
}

}  // namespace

void prefetch_directory(const std::string& path) {
    pending().reset();
    std::string external = listing_path(path);
    std::int64_t began = memory_clock();
    // Read here, not on the thread, while nothing else can change them: the
    // environment, and the time zone that local times are converted with.
    std::string cache = user_cache_folder();
    tzset();
    std::promise<std::unique_ptr<DirectoryListing>> promise;
    std::future<std::unique_ptr<DirectoryListing>> listed = promise.get_future();
    // Signals stay with the main thread.
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    std::thread thread;
    try {
        thread = std::thread(prefetch_work, external, cache, std::move(promise));
    } catch (const std::system_error&) {
        // No thread to be had: the directory is read when it is shown.
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (thread.joinable())
        pending() = std::make_unique<Prefetch>(std::move(external), std::move(cache), std::move(thread),
                                               std::move(listed), began);
}

void wait_for_prefetched_names() {
    if (pending()) pending()->wait_listed();
}

std::unique_ptr<DirectoryListing> take_prefetched_listing(const std::string& external) {
    std::unique_ptr<Prefetch> prefetch = std::move(pending());
    if (!prefetch || !prefetch->serves(external)) return nullptr;
    std::unique_ptr<DirectoryListing> listing = prefetch->spend();
    if (!listing || !prefetch->still_good(*listing)) return nullptr;
    return listing;
}

}  // namespace panels
