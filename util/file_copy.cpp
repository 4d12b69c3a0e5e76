/*
 * Copies a file's data, extended attributes and timestamps through two open descriptors. copy_file
 * opens both ends and compares their identity before emptying the destination, then runs the data,
 * attribute and time steps in that order and closes. A failure comes back as the step that failed
 * paired with an errno value. After a late failure the partly written destination stays in place.
 */
#include "util/file_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include "util/write_all.h"

namespace util {

namespace {

// Owns one descriptor and closes it on whichever path copy_file returns. Copying is deleted
// because two owners would close the same number twice.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Closes now, reporting the result (a delayed write error shows here).
    int close() {
        int rc = ::close(fd_);
        // Cleared even when close fails: Linux has released the number by then, and a second close
        // from the destructor could hit a descriptor opened since.
        fd_ = -1;
        return rc;
    }

private:
    int fd_;
};

CopyResult fail(CopyStep step, int error) { return CopyResult{step, error}; }

// Opening a fifo blocks until its other end is opened; O_NONBLOCK avoids
// that hang, and is cleared again for the copy itself.
int open_without_blocking(const std::string& path, int flags) {
    // A fifo opened for writing without a reader fails with ENXIO instead of waiting. The 0666
    // applies only to a newly created file, less the umask.
    int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}


CopyResult copy_data(int from, int to) {
    std::vector<char> block(kCopyBlockSize);
    for (;;) {
        ssize_t n = ::read(from, block.data(), block.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(CopyStep::ReadSource, errno);
        }
        if (n == 0) return {};
        if (!write_all(to, block.data(), static_cast<std::size_t>(n))) return fail(CopyStep::WriteDestination, errno);
    }
}

bool skippable_xattr_error(std::string_view name, int error) {
    if (error == ENOTSUP || error == EOPNOTSUPP) return true;
    // security.*, trusted.* and system.* names belong to the system, which
    // may refuse them to this process; the user's own names must copy.
    return !name.starts_with("user.") && (error == EPERM || error == EACCES);
}

// The value of one attribute; false with errno set.
bool read_xattr(int fd, const char* name, std::vector<char>& value) {
    for (;;) {
        ssize_t size = fgetxattr(fd, name, nullptr, 0);
        if (size < 0) return false;
        value.resize(static_cast<std::size_t>(size));
        // A second call with a zero-sized buffer would only ask for the length again, so an empty
        // value is complete here.
        if (size == 0) return true;
        ssize_t got = fgetxattr(fd, name, value.data(), value.size());
        if (got >= 0) {
            // The value may have shrunk between the two calls, so the buffer is cut to what was
            // actually read.
            value.resize(static_cast<std::size_t>(got));
            return true;
        }
        if (errno != ERANGE) return false;  // grew in between: ask again
    }
}

bool read_xattr_names(int fd, std::vector<char>& names) {
    for (;;) {
        ssize_t size = flistxattr(fd, nullptr, 0);
        if (size < 0) {
            names.clear();
            return errno == ENOTSUP || errno == EOPNOTSUPP;  // no xattrs here: nothing to copy
        }
        names.resize(static_cast<std::size_t>(size));
        if (size == 0) return true;
        ssize_t got = flistxattr(fd, names.data(), names.size());
        if (got >= 0) {
            names.resize(static_cast<std::size_t>(got));
            return true;
        }
        if (errno != ERANGE) return false;
    }
}

}  // namespace

bool copy_extended_attributes(int from, int to) {
    std::vector<char> names;
    if (!read_xattr_names(from, names)) return false;
    std::vector<char> value;
    for (std::size_t i = 0; i < names.size();) {
        const char* name = names.data() + i;
        // The list is a run of NUL-terminated names: for "user.a" and "user.b" it holds 14 bytes,
        // and i goes from 0 to 7 to 14. Without a final NUL, i ends one past the size and the tail
        // is skipped.
        std::size_t length = strnlen(name, names.size() - i);
        i += length + 1;
        if (length == 0 || i > names.size()) continue;  // an unterminated tail
        if (!read_xattr(from, name, value)) {
            if (errno == ENODATA) continue;  // removed meanwhile
            return false;
        }
        // Flags of 0 create or replace the attribute. Those found only on the destination are left
        // alone.
        if (fsetxattr(to, name, value.data(), value.size(), 0) != 0 && !skippable_xattr_error(name, errno))
            return false;
    }
    return true;
}

CopyResult copy_file(const std::string& source, const std::string& destination) {
    Descriptor from(open_without_blocking(source, O_RDONLY));
    if (from.get() < 0) return fail(CopyStep::OpenSource, errno);
    struct stat source_status {};
    if (fstat(from.get(), &source_status) != 0) return fail(CopyStep::OpenSource, errno);
    // Opening a directory read-only succeeds, so it is refused here, before the destination is
    // opened and possibly created.
    if (S_ISDIR(source_status.st_mode)) return fail(CopyStep::ReadSource, EISDIR);

    // No O_TRUNC: the destination may turn out to be the source itself.
    Descriptor to(open_without_blocking(destination, O_WRONLY | O_CREAT));
    if (to.get() < 0) return fail(CopyStep::OpenDestination, errno);
    struct stat destination_status {};
    if (fstat(to.get(), &destination_status) != 0) return fail(CopyStep::OpenDestination, errno);
    // Device and inode together also recognise hard links and symbolic links to the source, which
    // comparing paths would miss. The error is 0 because no system call failed.
    if (destination_status.st_dev == source_status.st_dev && destination_status.st_ino == source_status.st_ino)
        return fail(CopyStep::SameFile, 0);
    // Only a regular file has a length to cut; ftruncate would fail on a fifo or device.
    if (S_ISREG(destination_status.st_mode) && ftruncate(to.get(), 0) != 0)
        return fail(CopyStep::OpenDestination, errno);

    CopyResult data = copy_data(from.get(), to.get());
    if (!data.ok()) return data;
    if (!copy_extended_attributes(from.get(), to.get())) return fail(CopyStep::Attributes, errno);
    // Writing data updates the modification time, so the times are set after the copy, from the
    // status taken before the source was read.
    const struct timespec times[2] = {source_status.st_atim, source_status.st_mtim};
    if (futimens(to.get(), times) != 0) return fail(CopyStep::SetTimes, errno);
    if (to.close() != 0) return fail(CopyStep::CloseDestination, errno);
    return {};
}

}  // namespace util
