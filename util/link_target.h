// Where a symbolic link points, as the link says it.
#pragma once

#include <string>

namespace util {

// The target of the link at path (system encoding) as internal text;
// empty when path is no link or it cannot be read.
std::string link_target(const std::string& path);

}  // namespace util
