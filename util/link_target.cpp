/*
 * Reads a symbolic link's text with readlink, which adds no terminating null, so the returned
 * length bounds the conversion.
 */
#include "util/link_target.h"

#include <unistd.h>

#include <string_view>
#include <vector>

#include "util/encoding.h"

namespace util {

std::string link_target(const std::string& path) {
    std::vector<char> target(4096);
    ssize_t length = readlink(path.c_str(), target.data(), target.size());
    if (length <= 0) return {};
    return to_internal(std::string_view(target.data(), static_cast<std::size_t>(length)));
}

}  // namespace util
