#include "panels/record_status.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "util/file_attributes.h"

namespace panels {

namespace {

// Only regular files and directories carry user attributes on Linux.
bool may_carry_stored(mode_t mode) { return S_ISREG(mode) || S_ISDIR(mode); }

// The record's status, its target's for a link; dangling when the record
// vanished, is unreadable, or is a link to nothing (which keeps its own
// status).
struct stat final_status(int directory, const char* name, bool& dangling, bool& link) {
    struct stat status {};
    dangling = fstatat(directory, name, &status, AT_SYMLINK_NOFOLLOW) != 0;
    if (dangling) return {};  // listed, but as nothing real
    link = S_ISLNK(status.st_mode);
    if (link) {
        struct stat target {};
        if (fstatat(directory, name, &target, 0) == 0) status = target;
        else dangling = true;
    }
    return status;
}

// getxattrat(2), Linux 6.13 on: the stored value relative to the open
// directory, so the directory's own path is not walked again for every
// record. New system calls have one number on every architecture.
constexpr long kGetxattratCall = 464;
struct XattrArguments {
    std::uint64_t value;
    std::uint32_t size;
    std::uint32_t flags;
};
bool relative_reads_missing = false;

// The stored attribute text of a record (through links), as getxattr
// answers it; by the full path where the kernel lacks the relative call or
// a system-call filter refuses it (reading a user attribute is never
// refused with EPERM otherwise), from then on for every record.
long read_stored_value(int directory, const char* name, const std::string& prefix, char* text, std::size_t room) {
    if (!relative_reads_missing) {
        XattrArguments arguments{reinterpret_cast<std::uintptr_t>(text), static_cast<std::uint32_t>(room), 0};
        long length = syscall(kGetxattratCall, directory, name, 0, util::kAttributeXattrName, &arguments, sizeof arguments);
        if (length >= 0 || (errno != ENOSYS && errno != EPERM)) return length;
        relative_reads_missing = true;
    }
    std::string path = prefix + name;
    return static_cast<long>(getxattr(path.c_str(), util::kAttributeXattrName, text, room));
}

}  // namespace

namespace {

// natural with the record's stored bits, read unless recall's memory knows
// there are none; recall learns what to remember of the record.
unsigned with_stored_bits(int directory, const char* name, const std::string& prefix, const struct stat& status,
                          bool carries, unsigned natural, Recall* recall) {
    bool known = carries && recall && recall->memory && recall->memory->known_plain(recall->position, status);
    bool plain = known;
    unsigned attribute = natural;
    if (carries && !known) {
        char text[util::kStoredValueRoom];
        long length = read_stored_value(directory, name, prefix, text, sizeof text);
        plain = length < 0 && (errno == ENODATA || errno == ENOTSUP || errno == EOPNOTSUPP);
        attribute = util::apply_stored_value(natural, text, length);
    }
    if (recall) {
        recall->read_stored = carries && !known;
        if (recall->memory) recall->kept = remembered_entry(status, plain, recall->memory->device(), recall->read_started);
    }
    return attribute;
}

}  // namespace

RecordStatus look_at_record(int directory, const char* name, const std::string& prefix, LocalTimeCache& times,
                            Recall* recall) {
    bool dangling = false;
    RecordStatus record;
    struct stat status = final_status(directory, name, dangling, record.link);
    unsigned natural = util::natural_attributes(status, dangling, name);
    bool carries = !dangling && may_carry_stored(status.st_mode);
    record.attribute = with_stored_bits(directory, name, prefix, status, carries, natural, recall);
    record.size = static_cast<std::int64_t>(status.st_size);
    record.time.nanoseconds = util::nanoseconds(status.st_mtim.tv_sec, status.st_mtim.tv_nsec);
    record.time.local = times.stamp(status.st_mtime);
    return record;
}

void read_stored_attributes_by_full_path(bool only) { relative_reads_missing = only; }

util::LocalStamp LocalTimeCache::stamp(std::time_t seconds) {
    Slot& slot = slots_[static_cast<std::uint64_t>(seconds) % slots_.size()];
    if (!slot.filled || slot.seconds != seconds) {
        slot.stamp = util::local_stamp(seconds);
        slot.seconds = seconds;
        slot.filled = true;
    }
    return slot.stamp;
}

}  // namespace panels
