#include "panels/archive_temp_dir.h"

#include <cstdlib>
#include <vector>

namespace panels {

namespace {

std::string make_under(std::string base) {
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    std::string pattern = (base == "/" ? std::string() : base) + "/#wexXXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    return mkdtemp(buffer.data()) ? std::string(buffer.data()) : std::string();
}

}  // namespace

std::string make_archive_temp_dir() {
    const char* tmpdir = std::getenv("TMPDIR");
    // A relative TMPDIR would give a path that a later change of the
    // current directory makes wrong.
    if (tmpdir && tmpdir[0] == '/') {
        std::string made = make_under(tmpdir);
        if (!made.empty()) return made;
    }
    return make_under("/tmp");
}

}  // namespace panels
