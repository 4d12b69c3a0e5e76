/*
 * Locates the running executable and cuts its path down to the directory. The helpers report
 * failure as an empty string, which is what moves find_exe_directory on to its next source. Paths
 * stay in the outside encoding for the file system calls and are converted only at the end.
 */
#include "app/exe_directory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "util/encoding.h"

namespace app {

namespace {

bool is_executable_file(const std::string& path) {
    struct stat st{};
    // Directories usually carry execute permission too, so the regular-file test is needed beside
    // access().
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string search_path(const char* name, const char* path_variable) {
    if (!path_variable) return {};
    std::string_view rest(path_variable);
    while (true) {
        std::size_t colon = rest.find(':');
        std::string dir(rest.substr(0, colon));
        // An empty PATH element means the current directory: "/bin::/usr/bin" tries "/bin", "."
        // and "/usr/bin" in turn.
        if (dir.empty()) dir = ".";
        std::string candidate = dir + "/" + name;
        if (is_executable_file(candidate)) return candidate;
        if (colon == std::string_view::npos) return {};
        rest.remove_prefix(colon + 1);
    }
}

std::string resolved(const std::string& path) {
    char* real = realpath(path.c_str(), nullptr);
    if (!real) return {};
    std::string result(real);
    std::free(real);
    return result;
}

std::string directory_of(const std::string& outside_path) {
    // Only '/' separates here: ':' is an ordinary byte of a Linux name, and a
    // '/' is never the second byte of a double-byte character.
    std::string internal = util::to_internal(outside_path);
    // For "/usr/bin/wex" the last '/' is at 8, so 9 bytes remain: "/usr/bin/". Without a '/', npos
    // + 1 wraps to 0 and the result is empty.
    internal.resize(internal.rfind('/') + 1);
    return internal;
}

}  // namespace

std::string find_exe_directory(const char* argv0, const char* path_variable) {
    std::string found;
    if (argv0 && std::strchr(argv0, '/')) found = resolved(argv0);
    else if (argv0 && *argv0) found = resolved(search_path(argv0, path_variable));
    if (found.empty()) found = resolved("/proc/self/exe");
    if (found.empty()) return {};
    return directory_of(found);
}

}  // namespace app
