/*
 * Reads the status and stored attribute of many records through io_uring, or just returns false
 * when built without it. batch_status sets up one ring and one set of buffers and walks the names
 * in chunks: run_chunk queues two requests per record and submits them together, then reap waits
 * for the answers and copies them into the caller's records. Each chunk is answered in full before
 * the next one reuses the buffers. The first chunk that does not end in Done resets all records
 * and ends the batch.
 */
#include "panels/status_batch.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#ifdef WEX_HAVE_IO_URING
#include <liburing.h>
#endif

namespace panels {

#ifdef WEX_HAVE_IO_URING

namespace {

constexpr unsigned kChunk = 128;         // records per submission
constexpr unsigned kQueue = 2 * kChunk;  // a status and an attribute read each
constexpr unsigned kStatusMask = STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_MTIME;

// Where the kernel writes the answers of one chunk. It must outlive every
// request in flight.
struct ChunkBuffers {
    struct statx status[kChunk];
    char stored[kChunk][util::kStoredValueRoom];
    std::string paths;
    // Offsets rather than pointers, since paths may move its storage while it grows.
    std::size_t path_start[kChunk];
};

class Ring {
public:
    Ring() {
        // SUBMIT_ALL keeps the kernel submitting past a request that fails at once; otherwise the
        // rest of the batch would stay unsent.
        initialised_ = io_uring_queue_init(kQueue, &ring_, IORING_SETUP_SUBMIT_ALL) == 0;
        usable_ = initialised_ && supports_requests();
    }
    ~Ring() {
        if (initialised_) io_uring_queue_exit(&ring_);
    }
    Ring(const Ring&) = delete;
    Ring& operator=(const Ring&) = delete;

    bool usable() const { return usable_; }
    io_uring* get() { return &ring_; }

private:
    // statx since Linux 5.6, getxattr since 5.19.
    bool supports_requests() {
        io_uring_probe* probe = io_uring_get_probe_ring(&ring_);
        if (!probe) return false;
        bool both = io_uring_opcode_supported(probe, IORING_OP_STATX) &&
                    io_uring_opcode_supported(probe, IORING_OP_GETXATTR);
        io_uring_free_probe(probe);
        return both;
    }

    io_uring ring_{};
    bool initialised_ = false;
    bool usable_ = false;
};

enum class ChunkResult { Done, Failed, Stuck };

// Waits for `in_flight` answers and stores them; Stuck when the kernel
// could not be waited for (requests may still be running).
ChunkResult reap(Ring& ring, unsigned in_flight, std::size_t first, ChunkBuffers& buffers,
                 std::vector<RecordStatus>& out) {
    while (in_flight > 0) {
        io_uring_cqe* cqe = nullptr;
        int waited = io_uring_wait_cqe(ring.get(), &cqe);
        if (waited == -EINTR) continue;
        if (waited < 0) return ChunkResult::Stuck;
        unsigned head = 0;
        unsigned seen = 0;
        io_uring_for_each_cqe(ring.get(), head, cqe) {
            ++seen;
            // user_data is 2 * slot for a status and 2 * slot + 1 for an attribute: 10 and 11 both
            // belong to slot 5. Answers may come in any order, so this number alone tells where
            // they go.
            std::size_t slot = cqe->user_data / 2;
            RecordStatus& record = out[first + slot];
            if (cqe->user_data % 2 == 0) {
                const struct statx& status = buffers.status[slot];
                record.found = cqe->res == 0;
                if (record.found) {
                    record.mode = status.stx_mode;
                    record.size = static_cast<std::int64_t>(status.stx_size);
                    record.mtime = static_cast<std::time_t>(status.stx_mtime.tv_sec);
                }
            } else {
                record.stored_asked = true;
                // A failure arrives here as a negated errno, not through errno itself; the text is
                // copied only when bytes were read.
                record.stored_length = cqe->res;
                if (cqe->res > 0) std::memcpy(record.stored, buffers.stored[slot], sizeof record.stored);
            }
        }
        // Frees the entries for the kernel to reuse, so it must follow the loop that reads them.
        io_uring_cq_advance(ring.get(), seen);
        // Clamped so that the unsigned count cannot wrap below zero and keep the loop waiting.
        in_flight -= seen < in_flight ? seen : in_flight;
    }
    return ChunkResult::Done;
}

ChunkResult run_chunk(Ring& ring, int directory, const std::string& prefix, const std::vector<const char*>& names,
                      std::size_t first, std::size_t count, ChunkBuffers& buffers, std::vector<RecordStatus>& out) {
    // Full paths for getxattr, made before any pointer into them is taken.
    buffers.paths.clear();
    for (std::size_t k = 0; k < count; ++k) {
        buffers.path_start[k] = buffers.paths.size();
        // The getxattr request takes no directory descriptor, so it needs the whole path; statx
        // below works relative to the open directory.
        buffers.paths += prefix;
        buffers.paths += names[first + k];
        buffers.paths += '\0';
    }
    // The queue is empty here and holds a whole chunk; nothing prepared is
    // sent when it is not.
    for (std::size_t k = 0; k < count; ++k) {
        io_uring_sqe* status = io_uring_get_sqe(ring.get());
        if (!status) return ChunkResult::Failed;
        io_uring_prep_statx(status, directory, names[first + k], AT_SYMLINK_NOFOLLOW, kStatusMask, &buffers.status[k]);
        status->user_data = 2 * k;
        io_uring_sqe* stored = io_uring_get_sqe(ring.get());
        if (!stored) return ChunkResult::Failed;
        io_uring_prep_getxattr(stored, util::kAttributeXattrName, buffers.stored[k],
                               buffers.paths.data() + buffers.path_start[k], util::kStoredValueRoom);
        stored->user_data = 2 * k + 1;
    }
    int submitted = io_uring_submit(ring.get());
    if (submitted < 0) return ChunkResult::Failed;
    ChunkResult result = reap(ring, static_cast<unsigned>(submitted), first, buffers, out);
    // After a short submission some records have no answer. Those sent have been reaped by now, so
    // nothing writes to the buffers any more.
    if (result == ChunkResult::Done && static_cast<std::size_t>(submitted) < 2 * count) return ChunkResult::Failed;
    return result;
}

}  // namespace

// out must already hold an element for each name, since answers are stored by index.
bool batch_status(int directory, const std::string& prefix, const std::vector<const char*>& names,
                  std::vector<RecordStatus>& out) {
    Ring ring;
    if (!ring.usable()) return false;
    auto buffers = std::make_unique<ChunkBuffers>();
    for (std::size_t first = 0; first < names.size(); first += kChunk) {
        // The last chunk takes what remains: 300 names go as 128, 128 and 44.
        std::size_t count = std::min<std::size_t>(kChunk, names.size() - first);
        ChunkResult result = run_chunk(ring, directory, prefix, names, first, count, *buffers, out);
        if (result == ChunkResult::Done) continue;
        // Requests the kernel may still answer keep their buffers.
        if (result == ChunkResult::Stuck) static_cast<void>(buffers.release());
        // Wipes the answers of earlier chunks too, so the caller never gets a half-filled result.
        for (RecordStatus& record : out) record = RecordStatus{};
        return false;
    }
    return true;
}

#else

bool batch_status(int, const std::string&, const std::vector<const char*>&, std::vector<RecordStatus>&) {
    return false;
}

#endif

}  // namespace panels
