/*
 * Finds the per-user folder anew on each read or write, making it when missing, and gives up when
 * there is none. A read checks the opened descriptor before it takes any bytes; a write fills a
 * temporary neighbour and replaces the target only as its last step.
 */
#include "util/state_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "util/write_all.h"

namespace util {

namespace {

// Every missing folder of path made, each 0700.
bool make_folders(const std::string& path) {
    // The search starts at 1 to skip the root slash: /a/b gives /a, then the whole path once no
    // slash is left.
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        std::string part = path.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) break;
    }
    // EEXIST is also what mkdir gives for a plain file, so the end result is checked to be a
    // directory.
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

std::string state_folder() {
    std::string base;
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && state[0] == '/') base = state;
    else if (const char* home = std::getenv("HOME"); home && home[0] == '/') base = std::string(home) + "/.local/state";
    else return {};
    std::string folder = base + "/wex";
    return make_folders(folder) ? folder : std::string();
}

std::optional<std::string> read_state_file(const std::string& name, std::size_t most_bytes) {
    std::string folder = state_folder();
    if (folder.empty()) return std::nullopt;
    // O_NONBLOCK keeps the open from waiting on a FIFO without a writer; the regular file test
    // below then turns it away.
    int fd = open((folder + "/" + name).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat status {};
    std::optional<std::string> content;
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && static_cast<std::size_t>(status.st_size) <= most_bytes) {
        std::string text(static_cast<std::size_t>(status.st_size), '\0');
        std::size_t got = 0;
        while (got < text.size()) {
            ssize_t n = read(fd, text.data() + got, text.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        // A file that shrank after fstat, or a read error, leaves fewer bytes than planned; the
        // unread zeros are cut off.
        text.resize(got);
        content = std::move(text);
    }
    close(fd);
    return content;
}

bool write_state_file(const std::string& name, const std::string& content) {
    std::string folder = state_folder();
    if (folder.empty()) return false;
    std::string target = folder + "/" + name;
    std::string aside = target + ".XXXXXX";
    // mkostemp replaces the X's in aside itself, so rename and unlink below use the real name.
    int fd = mkostemp(aside.data(), O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = write_all(fd, content.data(), content.size()) && fsync(fd) == 0;
    // close stands first so that it runs even when writing failed.
    ok = close(fd) == 0 && ok;
    if (ok && rename(aside.c_str(), target.c_str()) == 0) return true;
    unlink(aside.c_str());
    return false;
}

}  // namespace util
