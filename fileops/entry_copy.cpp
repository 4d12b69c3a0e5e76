/*
 * Copies one entry: a directory goes to copy_directory, anything else to a LeafCopy made for that
 * entry alone. A regular source is opened and checked first; then make() builds the target through
 * a NewEntry, as a hard link, a data copy, a symbolic link or a node, and commits it. A taken name
 * comes back as Made::Exists, and only then is the conflict examined and make() perhaps run again,
 * replacing. The link memory in the shared context carries the paths of finished copies from one
 * entry to the next.
 */
#include "fileops/entry_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "fileops/directory_copy.h"
#include "fileops/metadata.h"
#include "fileops/new_entry.h"
#include "fileops/operation.h"
#include "fileops/unique_fd.h"

namespace fileops {

namespace {

constexpr mode_t kNewFileMode = 0600;

// Exists is kept apart from Failed because nothing has been reported yet: run() may still resolve
// it.
enum class Made { Done, Exists, Failed, Stopped };

class LeafCopy {
public:
    LeafCopy(CopyContext& context, const EntryRef& source, const TargetRef& target)
        : context_(context), operation_(context.operation), source_(source), target_(target) {}

    Outcome run();

private:
    Made make(bool replacing);
    Made make_hard_link(NewEntry& entry);
    Made make_file(NewEntry& entry);
    Made make_link(NewEntry& entry);
    Made make_special(NewEntry& entry);
    Made finish_by_name(NewEntry& entry);
    Made fail(const std::string& path, int error);
    Made fail(const std::string& path, Problem problem);
    Outcome resolve_conflict();

    CopyContext& context_;
    Operation& operation_;
    const EntryRef& source_;
    const TargetRef& target_;
    // Open only for a regular source, and kept open so that a second make() copies the very file
    // that run() checked.
    UniqueFd from_;
};

Made LeafCopy::fail(const std::string& path, int error) {
    operation_.fail_system(path, error);
    return Made::Failed;
}

Made LeafCopy::fail(const std::string& path, Problem problem) {
    operation_.fail(path, problem);
    return Made::Failed;
}

Outcome outcome_of(Made made) {
    switch (made) {
    case Made::Done: return Outcome::Done;
    case Made::Stopped: return Outcome::Skipped;
    default: return Outcome::Failed;
    }
}

Outcome LeafCopy::run() {
    if (source_.status.is_regular()) {
        // O_NONBLOCK keeps the open from waiting for a writer should the name now be a fifo,
        // O_NOCTTY keeps a terminal from becoming the controlling one, and O_NOFOLLOW refuses a
        // link put there meanwhile.
        from_.reset(openat(source_.dir_fd, source_.name, O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
        if (!from_.valid()) return outcome_of(fail(source_.path, errno));
        // The name may have been given to another file since its status
        // was read: a fifo opened here must not be read from.
        EntryStatus opened;
        if (!read_status(from_.get(), opened)) return outcome_of(fail(source_.path, errno));
        // The type is tested besides the id, since a freed inode number can come back as a file of
        // another kind.
        if (!(opened.id == source_.status.id) || !opened.is_regular())
            return outcome_of(fail(source_.path, Problem::EntryChanged));
    }
    Made made = make(false);
    if (made == Made::Exists) return resolve_conflict();
    return outcome_of(made);
}

// The target's name is taken: the same file, a directory, or something
// the user may have replaced.
Outcome LeafCopy::resolve_conflict() {
    EntryStatus existing;
    if (!read_status(target_.dir_fd, target_.name, existing)) {
        if (errno != ENOENT) return outcome_of(fail(target_.path, errno));
        Made again = make(false);  // gone meanwhile
        // A second Exists is reported, not resolved again, so a name that keeps coming and going
        // cannot cause a loop.
        return again == Made::Exists ? outcome_of(fail(target_.path, EEXIST)) : outcome_of(again);
    }
    // Tested before the question, so that the user is not asked about replacing a file by itself.
    // The id also matches when the target is another hard link of the source.
    if (existing.id == source_.status.id) return outcome_of(fail(source_.path, Problem::SameFile));
    if (existing.is_directory()) return outcome_of(fail(target_.path, Problem::ReplaceDirectory));
    if (!operation_.may_overwrite(source_.path, target_.path)) return Outcome::Skipped;
    return outcome_of(make(true));
}

Made LeafCopy::make(bool replacing) {
    NewEntry entry(target_.dir_fd, target_.name, replacing);
    if (source_.status.links > 1 && context_.links.find(source_.status.id)) {
        Made linked = make_hard_link(entry);
        // A link that cannot be made, with EXDEV or EMLINK for instance, falls through to a full
        // copy.
        if (linked != Made::Failed) return linked;
    }
    Made made;
    if (source_.status.is_regular()) made = make_file(entry);
    else if (source_.status.is_link()) made = make_link(entry);
    else made = make_special(entry);
    if (made != Made::Done) return made;
    if (int error = entry.commit()) return fail(target_.path, error);
    // Remembered only after the commit, when the copy stands under its final name and can be
    // linked to. Of three names a, b and c of one file, a is copied, then b and c become links to
    // a's copy.
    if (source_.status.links > 1) context_.links.remember(source_.status.id, target_.path);
    return Made::Done;
}

// Another name of a file already copied: a link to its copy. Failed
// (not reported) when the link cannot be made: the data is copied then.
Made LeafCopy::make_hard_link(NewEntry& entry) {
    const std::string* copy = context_.links.find(source_.status.id);
    int error = entry.make([copy](int dir, const char* name) {
        // Flag 0 does not follow links: if the copy is itself a symbolic link, that link gets the
        // second name, not what it points to.
        return linkat(AT_FDCWD, copy->c_str(), dir, name, 0) == 0 ? 0 : errno;
    });
    if (error == EEXIST) return Made::Exists;
    if (error != 0) return Made::Failed;
    if (int failed = entry.commit()) return fail(target_.path, failed);
    // No metadata is set here: the new name shares the inode of the copy, which got its own before
    // it was remembered.
    return Made::Done;
}

Made LeafCopy::make_file(NewEntry& entry) {
    UniqueFd to;
    int error = entry.make([&to](int dir, const char* name) {
        // O_EXCL turns a taken name into EEXIST; without it an existing file would be opened and
        // written into.
        to.reset(openat(dir, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kNewFileMode));
        return to.valid() ? 0 : errno;
    });
    if (error == EEXIST) return Made::Exists;
    if (error != 0) return fail(target_.path, error);
    DataResult data = copy_file_data(from_.get(), source_.status, to.get(), target_.device, operation_,
                                     context_.fast_paths);
    if (data.stopped) return Made::Stopped;  // the entry's destructor removes the part
    if (!data.ok()) {
        const std::string& path = data.target_side ? target_.path : source_.path;
        return data.problem == Problem::System ? fail(path, data.error) : fail(path, data.problem);
    }
    // Must follow the data, since every write moves the modification time.
    if (int failed = copy_metadata(to.get(), from_.get(), source_.status)) return fail(target_.path, failed);
    // Closed explicitly because some file systems, NFS among them, report a failed write only
    // here, and a destructor could not pass that on.
    if (to.close() != 0) return fail(target_.path, errno);
    return Made::Done;
}

// The link's text, as long as it is.
bool read_link_text(int dir_fd, const char* name, off_t size_hint, std::string& text) {
    // The extra byte tells a whole text from a cut one, as readlinkat truncates silently. A hint
    // of 10 gives 11 bytes: a text of 10 fits, one that has grown to 11 fills the buffer and is
    // read again with 22. Links in /proc can give size 0 and start from 64.
    std::vector<char> buffer(static_cast<std::size_t>(size_hint > 0 ? size_hint : 64) + 1);
    for (;;) {
        ssize_t got = readlinkat(dir_fd, name, buffer.data(), buffer.size());
        if (got < 0) return false;
        if (static_cast<std::size_t>(got) < buffer.size()) {
            text.assign(buffer.data(), static_cast<std::size_t>(got));
            return true;
        }
        buffer.resize(buffer.size() * 2);
    }
}

Made LeafCopy::make_link(NewEntry& entry) {
    std::string text;
    if (!read_link_text(source_.dir_fd, source_.name, source_.status.size, text)) return fail(source_.path, errno);
    int error = entry.make([&text](int dir, const char* name) {
        return symlinkat(text.c_str(), dir, name) == 0 ? 0 : errno;
    });
    if (error == EEXIST) return Made::Exists;
    if (error != 0) return fail(target_.path, error);
    return finish_by_name(entry);
}

// Fifos, sockets and devices are made, never opened: opening a fifo can
// block for ever, and reading a device can have no end or effects.
Made LeafCopy::make_special(NewEntry& entry) {
    mode_t kind = source_.status.mode & S_IFMT;
    dev_t device = source_.status.special_device;
    int error = entry.make([kind, device](int dir, const char* name) {
        int made = kind == S_IFIFO ? mkfifoat(dir, name, kNewFileMode)
                                   : mknodat(dir, name, kind | kNewFileMode, kind == S_IFSOCK ? 0 : device);
        return made == 0 ? 0 : errno;
    });
    if (error == EEXIST) return Made::Exists;
    if (error != 0) return fail(target_.path, error);
    return finish_by_name(entry);
}

// Links and nodes are not opened, so their metadata is set by name: the entry's current one, as
// make() commits only afterwards.
Made LeafCopy::finish_by_name(NewEntry& entry) {
    if (int error = copy_metadata_by_name(entry.dir_fd(), entry.name(), source_.status))
        return fail(target_.path, error);
    return Made::Done;
}

}  // namespace

Outcome copy_entry(CopyContext& context, const EntryRef& source, const TargetRef& target) {
    // Directories must branch off here, because make() treats whatever is neither a regular file
    // nor a link as a special node.
    if (source.status.is_directory()) return copy_directory(context, source, target);
    return LeafCopy(context, source, target).run();
}

}  // namespace fileops
