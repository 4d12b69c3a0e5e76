/*
 * Opens a directory and feeds its names to a StatusReader, which looks at the records while names
 * still arrive. open builds the handle, status, memory and reader in that order, each needing what
 * came before, and the destructor releases them in reverse.
 */
#include "panels/directory_listing.h"

#include "util/encoding.h"

namespace panels {

std::string listing_path(const std::string& path) {
    std::string external = util::to_external(path);
    if (!external.empty() && external.back() != '/') external += '/';
    return external;
}

std::unique_ptr<DirectoryListing> DirectoryListing::open(const std::string& external, const std::string& cache_folder,
                                                         unsigned other_helpers) {
    // The constructor is private, so make_unique cannot be used here.
    std::unique_ptr<DirectoryListing> listing(new DirectoryListing);
    listing->handle_ = opendir(external.c_str());
    if (!listing->handle_) return nullptr;
    int fd = dirfd(listing->handle_);
    // When fstat fails memory_ stays null, and remember then does nothing.
    if (fstat(fd, &listing->status_) == 0)
        listing->memory_ = std::make_unique<AttributeMemory>(listing->status_, cache_folder);
    // Helper threads look at the first records while the rest are read.
    listing->statuses_ = std::make_unique<StatusReader>(fd, external, listing->memory_.get(), other_helpers);
    while (dirent* raw = readdir(listing->handle_)) listing->statuses_->add(raw->d_name);
    listing->statuses_->finish();
    return listing;
}

DirectoryListing::~DirectoryListing() {
    // The helper may still be using the reader, and the reader uses the memory and the open
    // descriptor, so each goes before what it depends on.
    if (helper_.joinable()) helper_.join();
    statuses_.reset();
    memory_.reset();
    if (handle_) closedir(handle_);
}

void DirectoryListing::remember() const {
    StatusReader& statuses = *statuses_;
    if (memory_ && statuses.size() >= AttributeMemory::kWorthRemembering)
        memory_->keep(statuses.size(), [&statuses](std::size_t i) { return statuses.kept(i); });
}

}  // namespace panels
