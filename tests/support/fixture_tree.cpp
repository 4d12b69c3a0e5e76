/*
 * Builds a small directory tree with difficult entries for tests: links, a dangling link, unusual
 * modes, an old file time. The constructor makes two temporary directories, the tree itself and
 * one outside it that a link in the tree leads to, and build() then fills them. Failures do not
 * stop the work; the first one is kept in error_ with its errno text. The destructor removes both
 * directories with remove_test_tree, which must cope with the locked directory and must not follow
 * the link outside.
 */
#include "tests/support/fixture_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace testsupport {

// Keep this in step with build(): each name here is an entry it makes directly under the root.
const char* const FixtureTree::kTopNames[] = {
    kReadOnly, kLinkOutside, kDangling, kSpaces, kNotUtf8, kJapanese, kEmptyDir, kOldFile, kHidden, kSub,
};
const std::size_t FixtureTree::kTopNameCount = sizeof kTopNames / sizeof kTopNames[0];

namespace {

std::string make_temporary_directory(const char* stem) {
    const char* tmp = std::getenv("TMPDIR");
    std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + stem + "-XXXXXX";
    // mkdtemp replaces the X's inside the string itself, so name holds the real path afterwards.
    // An empty result means failure, with errno still set for fail().
    if (!mkdtemp(name.data())) return {};
    return name;
}

}  // namespace

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string read_file(const std::string& path) {
    std::string contents;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return contents;
    char block[8192];
    ssize_t n;
    while ((n = read(fd, block, sizeof block)) > 0) contents.append(block, static_cast<std::size_t>(n));
    close(fd);
    return contents;
}

bool write_file(const std::string& path, std::string_view contents) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = write(fd, contents.data(), contents.size()) == static_cast<ssize_t>(contents.size());
    // close comes first in the expression so that the descriptor is released even after a short
    // write, which counts as failure.
    return close(fd) == 0 && ok;
}

// Uses lstat, so a dangling link counts as existing.
bool exists_no_follow(const std::string& path) {
    struct stat status {};
    return lstat(path.c_str(), &status) == 0;
}

void remove_test_tree(const std::string& path) {
    struct stat status {};
    if (path.empty() || lstat(path.c_str(), &status) != 0) return;
    // lstat reports a link as a link, so it is unlinked here and its target stays untouched.
    if (!S_ISDIR(status.st_mode)) {
        unlink(path.c_str());
        return;
    }
    // A directory of mode 0, such as sub/locked, could otherwise be neither listed nor emptied.
    chmod(path.c_str(), 0700);
    std::vector<std::string> names;
    if (DIR* dir = opendir(path.c_str())) {
        while (dirent* entry = readdir(dir))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.emplace_back(entry->d_name);
        closedir(dir);
    }
    // The names were collected and the directory closed first, so nothing is deleted during the
    // listing and no descriptor stays open per level.
    for (const std::string& name : names) remove_test_tree(path + "/" + name);
    rmdir(path.c_str());
}

std::string FixtureTree::pattern(std::size_t size) {
    std::string data(size, '\0');
    // The second term keeps the data from repeating every 256 bytes: byte 0 is 0, but byte 256 is
    // (1792 + 1) & 0xFF = 1.
    for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return data;
}

FixtureTree::FixtureTree() {
    root_ = make_temporary_directory("wex-tree");
    outside_ = make_temporary_directory("wex-outside");
    if (root_.empty() || outside_.empty()) {
        fail("mkdtemp");
        return;
    }
    build();
}

FixtureTree::~FixtureTree() {
    remove_test_tree(root_);
    remove_test_tree(outside_);
}

std::string FixtureTree::path(std::string_view relative) const { return root_ + "/" + std::string(relative); }

void FixtureTree::fail(const std::string& what) {
    if (error_.empty()) error_ = what + ": " + std::strerror(errno);
}

void FixtureTree::build() {
    auto file = [&](const std::string& relative, std::string_view contents) {
        // The chmod sets the exact mode, whatever the umask took away at creation.
        if (!write_file(path(relative), contents) || chmod(path(relative).c_str(), 0644) != 0) fail(relative);
    };
    auto directory = [&](const std::string& relative, mode_t mode) {
        if (mkdir(path(relative).c_str(), 0755) != 0 || chmod(path(relative).c_str(), mode) != 0) fail(relative);
    };
    auto link = [&](const std::string& target, const std::string& relative) {
        if (symlink(target.c_str(), path(relative).c_str()) != 0) fail(relative);
    };

    if (!write_file(outside_ + "/" + kOutsideFile, "outside\n")) fail(kOutsideFile);
    file(kReadOnly, "read only\n");
    if (chmod(path(kReadOnly).c_str(), 0444) != 0) fail(kReadOnly);
    link(outside_, kLinkOutside);
    link("no-such-target", kDangling);
    file(kSpaces, "spaces\n");
    file(kNotUtf8, "not utf-8\n");
    file(kJapanese, "日本語\n");
    directory(kEmptyDir, 0755);
    file(kOldFile, pattern(kOldFileSize));
    // Access and modification time are both set, and only after the contents are written, since
    // writing would renew the latter.
    const struct timespec times[2] = {{kOldTime, 0}, {kOldTime, 0}};
    if (utimensat(AT_FDCWD, path(kOldFile).c_str(), times, 0) != 0) fail(kOldFile);
    file(kHidden, "hidden\n");
    directory(kSub, 0755);
    directory("sub/inner", 0755);
    file("sub/inner/deep.txt", "deep\n");
    directory("sub/locked", 0755);
    file("sub/locked/read-only-inside.txt", "inside\n");
    if (chmod(path("sub/locked/read-only-inside.txt").c_str(), 0444) != 0) fail("sub/locked/read-only-inside.txt");
    // This comes last: with mode 0 an ordinary user can no longer reach anything inside.
    if (chmod(path("sub/locked").c_str(), 0) != 0) fail("sub/locked");
}

}  // namespace testsupport
