// "~" at the start of a path, as a shell expands it.
#pragma once

#include <string>
#include <string_view>

namespace util {

// "~" and "~/..." become $HOME (else the password entry's home), "~user"
// and "~user/..." that user's home; anything else, and a user that does
// not exist, is given back as it is. Internal text in and out.
std::string expand_home(std::string_view path);

}  // namespace util
