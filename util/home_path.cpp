/*
 * Expands a leading ~ by cutting the user name out of the path, converting it for the password
 * lookup and joining the home found to the rest of the path. When no home is found, the path comes
 * back as given.
 */
#include "util/home_path.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "util/encoding.h"

namespace util {

namespace {

// The home of a user (empty: the current one), in the system encoding;
// empty when it is not known.
std::string home_of(const std::string& user) {
    if (user.empty()) {
        if (const char* home = std::getenv("HOME"); home && home[0] != '\0') return home;
    }
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 16384));
    passwd entry{};
    passwd* found = nullptr;
    int result = user.empty() ? getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found)
                              : getpwnam_r(user.c_str(), &entry, buffer.data(), buffer.size(), &found);
    // A lookup may return 0 and still leave found null, which means there is no such user.
    if (result != 0 || !found || !found->pw_dir) return {};
    return found->pw_dir;
}

}  // namespace

std::string expand_home(std::string_view path) {
    if (path.empty() || path[0] != '~') return std::string(path);
    std::size_t slash = path.find('/');
    // For ~bob/x the slash is at 4, so 3 characters from offset 1 give bob; ~/x gives an empty
    // name, which means the current user.
    std::string_view user = path.substr(1, slash == std::string_view::npos ? std::string_view::npos : slash - 1);
    std::string home = home_of(to_external(user));
    if (home.empty()) return std::string(path);
    std::string expanded = to_internal(home);
    if (slash != std::string_view::npos) {
        // A home of / would otherwise turn ~/x into //x.
        if (!expanded.empty() && expanded.back() == '/') expanded.pop_back();
        expanded.append(path.substr(slash));
    }
    return expanded;
}

}  // namespace util
