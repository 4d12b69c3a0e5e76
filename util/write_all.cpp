/*
 * Advances through the buffer by what each write accepted; size 0 succeeds without a call.
 */
#include "util/write_all.h"

#include <unistd.h>

#include <cerrno>

namespace util {

bool write_all(int fd, const void* data, std::size_t size) {
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, at, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            // A zero return sets no errno, and looping on it might never end.
            errno = EIO;
            return false;
        }
        at += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace util
