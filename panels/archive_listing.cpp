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
#include "panels/archive_staging.h"
#include "panels/archive_temp_dir.h"
#include "panels/archiver_process.h"
#include "screen/keyboard.h"
#include "util/descriptor.h"
#include "util/encoding.h"
#include "util/path.h"
#include "util/signal_cleanup.h"
#include "util/tree_removal.h"

namespace panels {

namespace {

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

// A member to extract: the name the archiver writes it under and the path
// wex finds it at (both relative, system encoding).
struct Placement {
    std::string written;
    std::string wanted;
};

}  // namespace

std::string archive_code_page(const std::string& requested, bool isString) {
    if (requested.empty()) return kDefaultCodePage;
    if (isString && plain_code_page_name(requested) && util::CodePageNames(requested).valid()) return requested;
    lisp::lisp_message(1, "archive-name-code-page: unknown code page \"%s\"; %s is used\n", requested.c_str(),
                       kDefaultCodePage);
    return kDefaultCodePage;
}

ArchiveListing::ArchiveListing(const std::string& archivePath, const std::string& codePage)
    : archivePath_(archivePath), codePage_(codePage) {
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
    std::vector<std::string> command = list_command(type_, codePage());
    if (command.empty()) return;
    util::Descriptor archive(open_archive(archivePath_));
    if (!archive.ok()) return;
    ArchiverRun run = run_archiver(command, archive.get(), true, archiver_locale(type_));
    members_ = make_members(parse_listing(type_, run.output, local_now()), codePage_);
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
    std::vector<Placement> placements;
    bool elsewhere = false;
    for (const ArchiveMember& member : members_) {
        const std::string& name = member.entry.getName();
        bool wanted = isDirectory ? name.starts_with(below) : name == rel;
        if (!wanted || member.encrypted) continue;
        // A hard link is made from the member holding its data.
        if (!member.link_raw.empty()) names.push_back(member.link_raw);
        names.push_back(member.raw);
        needed += std::max<std::int64_t>(member.entry.getSize(), 0);
        Placement placement{without_dot_components(member.raw), util::to_external(name)};
        elsewhere = elsewhere || placement.written != placement.wanted;
        placements.push_back(std::move(placement));
    }
    if (names.empty() || !staysInside(inner, isDirectory) || !roomFor(rel, needed)) return;
    util::Descriptor archive(open_archive(archivePath_));
    if (!archive.ok()) return;
    if (!elsewhere) {
        if (!run_extraction(archive.get(), tempDirExternal_, names)) dropPartial(rel);
        return;
    }
    // The staging directory and whatever was not moved out of it go when
    // this ends, also when the extraction was stopped.
    StagingDirectory stage(tempDirExternal_);
    if (!stage.ok()) return;
    if (!run_extraction(archive.get(), stage.path(), names)) {
        dropPartial(rel);
        return;
    }
    for (const Placement& placement : placements) stage.move(placement.written, placement.wanted);
}

// False when Esc or Ctrl-G stopped the archiver.
bool ArchiveListing::run_extraction(int archive, const std::string& directory,
                                    const std::vector<std::string>& names) const {
    for (const std::vector<std::string>& command : extract_commands(type_, directory, names, codePage()))
        if (run_archiver(command, archive, false, archiver_locale(type_), kListingOutputLimit, stop_key_typed).stopped)
            return false;
    return true;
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
    std::vector<std::string> parts = path_components(util::to_external(relative(inner)));
    if (!includeLast && !parts.empty()) parts.pop_back();
    util::Descriptor top(open_directory(tempDirExternal_));
    if (!top.ok()) return false;
    util::Descriptor directory(open_directory_below(top.get(), parts, false));
    // A part that does not exist yet stands in nobody's way.
    return directory.ok() || errno == ENOENT;
}

bool ArchiveListing::enter(std::string_view inner) const {
    if (tempDirExternal_.empty()) return false;
    util::Descriptor top(open_directory(tempDirExternal_));
    if (!top.ok()) return false;
    util::Descriptor directory(open_directory_below(top.get(), path_components(util::to_external(relative(inner))), true));
    return directory.ok() && fchdir(directory.get()) == 0;
}

}  // namespace panels
