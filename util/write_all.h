// Writing a whole buffer to a descriptor: a short write is continued, an
// interrupted one retried.
#pragma once

#include <cstddef>

namespace util {

// False (errno set; EIO when write wrote nothing) when the buffer could not
// be written whole.
bool write_all(int fd, const void* data, std::size_t size);

}  // namespace util
