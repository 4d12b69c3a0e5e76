#include "panels/directory_reader.h"

#include <memory>

#include "panels/attribute_memory.h"
#include "panels/directory_listing.h"
#include "panels/directory_prefetch.h"
#include "util/encoding.h"

namespace panels {

bool read_directory(const std::string& path, const std::function<void(const DirectoryRecord&)>& visit,
                    const std::function<void(std::size_t)>& expect) {
    std::string external = listing_path(path);
    std::unique_ptr<DirectoryListing> listing = take_prefetched_listing(external);
    if (!listing) listing = DirectoryListing::open(external, user_cache_folder());
    if (!listing) return false;
    StatusReader& statuses = listing->statuses();
    if (expect) expect(statuses.size());

    DirectoryRecord record;
    for (std::size_t i = 0; i < statuses.size(); ++i) {
        const RecordStatus& status = statuses.get(i);
        record.size = status.size;
        record.attribute = status.attribute;
        record.time = status.time;
        record.link = status.link;
        record.name = util::to_internal(statuses.name(i));
        visit(record);
    }
    listing->remember();
    return true;
}

}  // namespace panels
