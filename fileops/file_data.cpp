#include "fileops/file_data.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "fileops/operation.h"

namespace fileops {

namespace {

// Errors by which a file system says it cannot do a fast path at all (as
// against a real failure of this copy).
bool unsupported(int error) {
    return error == EOPNOTSUPP || error == ENOTTY || error == EXDEV || error == EINVAL || error == ENOSYS ||
           error == EBADF || error == ENOTSUP;
}

DataResult system_error(int error, bool target_side) {
    DataResult result;
    result.error = error;
    result.target_side = target_side;
    return result;
}

DataResult changed_size() {
    DataResult result;
    result.problem = Problem::ChangedSize;
    return result;
}

DataResult stopped() {
    DataResult result;
    result.stopped = true;
    return result;
}

class DataCopy {
public:
    DataCopy(int from, const EntryStatus& source, int to, dev_t target_device, Operation& operation,
             FastPaths& paths)
        : from_(from), to_(to), source_(source), devices_(source.id.device, target_device),
          operation_(operation), paths_(paths) {}

    DataResult run();

private:
    bool try_clone();
    DataResult copy_segments();
    // Copies [offset, offset + length); a short source is a changed size.
    DataResult copy_range(off_t offset, off_t length);
    // Copies at most want bytes at offset: the count, 0 at the source's
    // end, -1 with errno and target_side set on failure.
    ssize_t copy_piece(off_t offset, std::size_t want, bool& target_side);
    ssize_t copy_piece_slowly(off_t offset, std::size_t want, bool& target_side);
    // True when the source has no byte at offset.
    DataResult expect_end(off_t offset);
    DataResult copy_to_end();

    int from_;
    int to_;
    const EntryStatus& source_;
    std::pair<dev_t, dev_t> devices_;
    Operation& operation_;
    FastPaths& paths_;
    std::uint64_t copied_ = 0;
};

DataResult DataCopy::run() {
    // Files of the kernel's own (in /proc, /sys) say size 0 and still hold
    // text: those are read to their end.
    if (source_.size == 0) return copy_to_end();
    operation_.set_bytes(0, static_cast<std::uint64_t>(source_.size));
    if (try_clone()) {
        operation_.set_bytes(static_cast<std::uint64_t>(source_.size), static_cast<std::uint64_t>(source_.size));
        return {};
    }
    bool sparse = source_.blocks * 512 < source_.size;
    if (sparse) return copy_segments();
    DataResult result = copy_range(0, source_.size);
    if (!result.ok()) return result;
    return expect_end(source_.size);
}

bool DataCopy::try_clone() {
    if (paths_.clone_refused(devices_.first, devices_.second)) return false;
    if (ioctl(to_, FICLONE, from_) == 0) return true;
    if (unsupported(errno)) paths_.refuse_clone(devices_.first, devices_.second);
    return false;
}

// The data between the holes, then the size: the tail may be a hole.
DataResult DataCopy::copy_segments() {
    off_t offset = 0;
    while (offset < source_.size) {
        off_t data = lseek(from_, offset, SEEK_DATA);
        if (data < 0) {
            if (errno == ENXIO) break;  // nothing but a hole to the end
            if (errno == EINVAL && offset == 0) {  // no hole search here: copy it whole
                DataResult whole = copy_range(0, source_.size);
                return whole.ok() ? expect_end(source_.size) : whole;
            }
            return system_error(errno, false);
        }
        if (data >= source_.size) break;
        off_t hole = lseek(from_, data, SEEK_HOLE);
        if (hole < 0) return system_error(errno, false);
        hole = std::min(hole, source_.size);
        DataResult part = copy_range(data, hole - data);
        if (!part.ok()) return part;
        offset = hole;
    }
    if (ftruncate(to_, source_.size) != 0) return system_error(errno, true);
    return expect_end(source_.size);
}

DataResult DataCopy::copy_range(off_t offset, off_t length) {
    off_t end = offset + length;
    while (offset < end) {
        if (!operation_.keep_going()) return stopped();
        std::size_t want = static_cast<std::size_t>(std::min<off_t>(end - offset, static_cast<off_t>(kCopyPiece)));
        bool target_side = false;
        ssize_t got = copy_piece(offset, want, target_side);
        if (got < 0) return system_error(errno, target_side);
        if (got == 0) return changed_size();  // the file ended early
        offset += got;
        copied_ += static_cast<std::uint64_t>(got);
        operation_.set_bytes(copied_, static_cast<std::uint64_t>(source_.size));
    }
    return {};
}

ssize_t DataCopy::copy_piece(off_t offset, std::size_t want, bool& target_side) {
    if (!paths_.range_refused(devices_.first, devices_.second)) {
        loff_t in = offset;
        loff_t out = offset;
        for (;;) {
            ssize_t got = copy_file_range(from_, &in, to_, &out, want, 0);
            if (got > 0) return got;
            if (got < 0 && errno == EINTR) continue;
            if (got < 0 && !unsupported(errno)) {
                // The call does not say which side failed; a full disk or a
                // quota is the target's, anything else taken as the source's.
                target_side = errno == ENOSPC || errno == EDQUOT || errno == EFBIG || errno == EIO;
                return -1;
            }
            break;
        }
        // Refused, or 0 (some file systems answer that instead of an
        // error): the buffer tells the truth about the end.
        paths_.refuse_range(devices_.first, devices_.second);
    }
    return copy_piece_slowly(offset, want, target_side);
}

ssize_t DataCopy::copy_piece_slowly(off_t offset, std::size_t want, bool& target_side) {
    char* buffer = paths_.buffer();
    want = std::min(want, kBufferSize);
    ssize_t got;
    do got = pread(from_, buffer, want, offset);
    while (got < 0 && errno == EINTR);
    if (got <= 0) return got;
    for (ssize_t written = 0; written < got;) {
        ssize_t n = pwrite(to_, buffer + written, static_cast<std::size_t>(got - written), offset + written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            target_side = true;
            return -1;
        }
        written += n;
    }
    return got;
}

DataResult DataCopy::expect_end(off_t offset) {
    char byte;
    ssize_t got;
    do got = pread(from_, &byte, 1, offset);
    while (got < 0 && errno == EINTR);
    if (got < 0) return system_error(errno, false);
    return got == 0 ? DataResult{} : changed_size();
}

DataResult DataCopy::copy_to_end() {
    off_t offset = 0;
    for (;;) {
        if (!operation_.keep_going()) return stopped();
        bool target_side = false;
        ssize_t got = copy_piece_slowly(offset, kBufferSize, target_side);
        if (got < 0) return system_error(errno, target_side);
        if (got == 0) return {};
        offset += got;
    }
}

}  // namespace

char* FastPaths::buffer() {
    if (!buffer_) buffer_ = std::make_unique<char[]>(kBufferSize);
    return buffer_.get();
}

DataResult copy_file_data(int from, const EntryStatus& source, int to, dev_t target_device, Operation& operation,
                          FastPaths& paths) {
    return DataCopy(from, source, to, target_device, operation, paths).run();
}

}  // namespace fileops
