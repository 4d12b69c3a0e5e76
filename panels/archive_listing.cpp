#include "panels/archive_listing.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "lisp/message.h"
#include "panels/archive_temp_dir.h"
#include "panels/archiver_process.h"
#include "screen/keyboard.h"
#include "util/encoding.h"
#include "util/path.h"
#include "util/signal_cleanup.h"
#include "util/tree_removal.h"

namespace panels {

namespace {

constexpr int kDirectoryOpen = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::tm local_now() {
    std::time_t now = std::time(nullptr);
    std::tm broken{};
    localtime_r(&now, &broken);
    return broken;
}

// inner ("/lib/a.c") without its leading separators.
std::string_view relative(std::string_view inner) {
    while (!inner.empty() && inner.front() == '/') inner.remove_prefix(1);
    return inner;
}

// The components of a relative path (system encoding), "" and "." left out.
std::vector<std::string> components(std::string_view path) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(start, end - start);
        if (!part.empty() && part != ".") out.emplace_back(part);
        start = end + 1;
    }
    return out;
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    void reset(int fd) {
        if (fd_ >= 0) close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

void report_removal(const std::string& path, int error) {
    lisp::lisp_message(1, "%s: %s\n", util::to_internal(path).c_str(), std::strerror(error));
}

// The archive, opened without waiting (a fifo named like an archive would
// block for ever) and only when it is a regular file: -1 otherwise.
int open_archive(const std::string& path) {
    int fd = open(util::to_external(path).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat status {};
    if (fd >= 0 && (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))) {
        close(fd);
        return -1;
    }
    return fd;
}

// Bytes free for this user on the file system of path; -1 when unknown.
long long free_bytes(const std::string& path) {
    struct statvfs room {};
    if (statvfs(path.c_str(), &room) != 0) return -1;
    return static_cast<long long>(room.f_bavail) * static_cast<long long>(room.f_frsize);
}

// Esc or Ctrl-G typed while an archiver extracts.
bool stop_key_typed() { return screen::take_stop_key(); }

std::string kib_text(long long bytes) { return std::to_string((bytes + 1023) / 1024) + " KiB"; }

}  // namespace

ArchiveListing::ArchiveListing(const std::string& archivePath) : archivePath_(archivePath) {
    util::remove_slash(archivePath_);
    type_ = archive_type(archivePath_);
    tempDirExternal_ = make_archive_temp_dir();
    if (tempDirExternal_.empty()) return;
    tempDir_ = util::to_internal(tempDirExternal_);
    util::register_signal_cleanup(tempDirExternal_);
    read();
}

ArchiveListing::~ArchiveListing() {
    if (tempDirExternal_.empty()) return;
    // The process may stand inside the tree that is about to go; "/" is
    // always there, and the tree goes in any case.
    [[maybe_unused]] int moved = chdir("/");
    util::unregister_signal_cleanup(tempDirExternal_);
    util::remove_tree(tempDirExternal_, report_removal);
}

void ArchiveListing::read() {
    std::vector<std::string> command = list_command(type_);
    if (command.empty()) return;
    Descriptor archive(open_archive(archivePath_));
    if (archive.get() < 0) return;
    ArchiverRun run = run_archiver(command, archive.get(), true);
    members_ = make_members(parse_listing(type_, run.output, local_now()));
}

std::vector<std::unique_ptr<FileEntry>> ArchiveListing::entriesIn(std::string_view inner) const {
    std::string prefix(relative(inner));
    if (!prefix.empty() && prefix.back() != '/') prefix += '/';
    std::vector<std::unique_ptr<FileEntry>> out;
    std::string last_directory;
    bool have_directory = false;
    for (const ArchiveMember& member : members_) {
        std::string_view name = member.entry.getName();
        if (!name.starts_with(prefix)) continue;
        std::string_view rest = name.substr(prefix.size());
        std::size_t slash = rest.find('/');
        if (slash == std::string_view::npos) {
            // A member naming the directory itself (lib/ seen from lib)
            // leaves nothing after the prefix.
            if (!rest.empty()) out.push_back(std::make_unique<FileEntry>(FileEntry::copy_last_component(member.entry)));
            continue;
        }
        std::string_view directory = rest.substr(0, slash);
        // Members are in byte order, so those of one sub-directory follow
        // each other and the sub-directory is added once.
        if (have_directory && directory == last_directory) continue;
        last_directory = directory;
        have_directory = true;
        out.push_back(std::make_unique<FileEntry>(std::string(directory), 0, 1980, 0, 0, 12, 0, 0, A_DIR));
    }
    return out;
}

void ArchiveListing::extract(std::string_view inner, bool isDirectory) const {
    std::string rel(relative(inner));
    if (tempDirExternal_.empty() || rel.empty()) return;
    std::string below = rel + "/";
    std::vector<std::string> names;
    long long needed = 0;
    for (const ArchiveMember& member : members_) {
        const std::string& name = member.entry.getName();
        bool wanted = isDirectory ? name.starts_with(below) : name == rel;
        if (!wanted) continue;
        // A hard link is made from the member holding its data.
        if (!member.link_raw.empty()) names.push_back(member.link_raw);
        names.push_back(member.raw);
        needed += std::max<std::int64_t>(member.entry.getSize(), 0);
    }
    if (names.empty() || !staysInside(inner, isDirectory) || !roomFor(rel, needed)) return;
    Descriptor archive(open_archive(archivePath_));
    if (archive.get() < 0) return;
    for (const std::vector<std::string>& command : extract_commands(type_, tempDirExternal_, names)) {
        if (run_archiver(command, archive.get(), false, kListingOutputLimit, stop_key_typed).stopped) {
            dropPartial(rel);
            return;
        }
    }
}

// The members' sizes, as the listing gave them, must fit into what is
// free where they are extracted: a member of many gigabytes must not fill
// the disk before anyone can stop it.
bool ArchiveListing::roomFor(const std::string& rel, long long needed) const {
    long long room = free_bytes(tempDirExternal_);
    if (room < 0 || needed <= room) return true;
    lisp::lisp_message(1, "cannot extract %s: it needs %s, and %s are free in %s\n", rel.c_str(),
                       kib_text(needed).c_str(), kib_text(room).c_str(), tempDir_.c_str());
    return false;
}

// An extraction stopped by the user: what it left of the member goes.
void ArchiveListing::dropPartial(const std::string& rel) const {
    lisp::lisp_message(1, "extraction of %s stopped\n", rel.c_str());
    std::string path = tempDirExternal_ + "/" + util::to_external(rel);
    struct stat status {};
    if (!staysInside("/" + rel, false) || lstat(path.c_str(), &status) != 0) return;
    if (S_ISDIR(status.st_mode)) util::remove_tree(path, report_removal);
    else unlink(path.c_str());
}

bool ArchiveListing::staysInside(std::string_view inner, bool includeLast) const {
    if (tempDirExternal_.empty()) return false;
    std::vector<std::string> parts = components(util::to_external(relative(inner)));
    if (!includeLast && !parts.empty()) parts.pop_back();
    Descriptor directory(open(tempDirExternal_.c_str(), kDirectoryOpen));
    if (directory.get() < 0) return false;
    for (const std::string& part : parts) {
        if (part == "..") return false;
        int next = openat(directory.get(), part.c_str(), kDirectoryOpen);
        if (next < 0) return errno == ENOENT;
        directory.reset(next);
    }
    return true;
}

bool ArchiveListing::enter(std::string_view inner) const {
    if (tempDirExternal_.empty()) return false;
    Descriptor directory(open(tempDirExternal_.c_str(), kDirectoryOpen));
    if (directory.get() < 0) return false;
    for (const std::string& part : components(util::to_external(relative(inner)))) {
        if (part == "..") return false;
        int next = openat(directory.get(), part.c_str(), kDirectoryOpen);
        if (next < 0 && errno == ENOENT && mkdirat(directory.get(), part.c_str(), 0700) == 0)
            next = openat(directory.get(), part.c_str(), kDirectoryOpen);
        if (next < 0) return false;
        directory.reset(next);
    }
    return fchdir(directory.get()) == 0;
}

}  // namespace panels
