/*
 * Derives a file's DOS attribute bits from its status and name, then lets a stored extended
 * attribute replace three of them. Reading goes from path_status through natural_attributes to
 * with_stored, which merges a value fetched here or one the caller has already read. Setting
 * starts with the same two steps, stores only what differs from the natural bits, and adjusts the
 * write permissions with chmod.
 */
#include "util/file_attributes.h"

#include <sys/xattr.h>

#include <cerrno>
#include <charconv>

namespace util {

const char* const kAttributeXattrName = "user.wex.attrib";

namespace {

bool is_hidden_name(std::string_view name) { return name.size() > 1 && name[0] == '.' && name != ".."; }

bool unsupported(int error) { return error == ENOTSUP || error == EOPNOTSUPP; }

// The stored bits of a value as getxattr answered it, or -1 when there
// are none (or they are not a number).
int parse_stored(const char* text, long length) {
    // A failed getxattr gives -1 and leaves nothing usable in the buffer, so the length is tested
    // before the text is read.
    if (length <= 0) return -1;
    unsigned value = 0;
    auto [end, error] = std::from_chars(text, text + length, value);
    // The whole value must be digits: "34" is accepted, while "34x" stops the parse early and
    // counts as no value.
    if (error != std::errc() || end != text + length) return -1;
    return static_cast<int>(value & kAttrStoredMask);
}

int stored_attributes(const std::string& path) {
    char text[kStoredValueRoom];
    return parse_stored(text, static_cast<long>(getxattr(path.c_str(), kAttributeXattrName, text, sizeof text)));
}

// Writes or removes user.wex.attrib so that the stored bits read back as
// wanted. Missing xattr support is no failure.
bool store_attributes(const std::string& path, unsigned wanted, unsigned natural) {
    // With no stored value the bits follow the file's nature again, for example after a rename.
    // ENODATA below means there was nothing to remove.
    if (wanted == natural) {
        if (removexattr(path.c_str(), kAttributeXattrName) == 0) return true;
        return errno == ENODATA || unsupported(errno);
    }
    std::string text = std::to_string(wanted);
    if (setxattr(path.c_str(), kAttributeXattrName, text.data(), text.size(), 0) == 0) return true;
    return unsupported(errno);
}

mode_t permissions_for(const struct stat& status, bool read_only) {
    mode_t mode = status.st_mode & 07777;
    if (read_only) return mode & ~static_cast<mode_t>(0222);
    if (mode & S_IWUSR) return mode;  // already writable: keep its own pattern
    // umask() reveals the mask only by replacing it, so the second call puts it back.
    mode_t mask = umask(0);
    umask(mask);
    // Mode 0444 under umask 022 becomes 0644, and under umask 002 it becomes 0664.
    return mode | S_IWUSR | (0222 & ~mask);
}

}  // namespace

std::string_view last_component(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool path_status(const std::string& path, struct stat& status, bool& dangling) {
    dangling = false;
    if (stat(path.c_str(), &status) == 0) return true;
    // lstat may overwrite errno, so the error from stat is kept for the caller.
    int error = errno;
    if (lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
        dangling = true;
        return true;
    }
    errno = error;
    return false;
}

unsigned natural_attributes(const struct stat& status, bool dangling, std::string_view name) {
    unsigned bits = 0;
    if (is_hidden_name(name)) bits |= kAttrHidden;
    // The status is the link's own here, so its mode says nothing about read-only.
    if (dangling) return bits | kAttrSystem;
    if (!(status.st_mode & S_IWUSR)) bits |= kAttrReadOnly;
    if (S_ISDIR(status.st_mode)) return bits | kAttrDirectory;
    if (S_ISREG(status.st_mode)) return bits | kAttrArchive;
    return bits | kAttrSystem;
}

namespace {

unsigned with_stored(unsigned natural, int stored) {
    if (stored < 0) return natural;
    // Natural 33 (read-only, archive) with stored 2 gives 3: archive goes, hidden comes, read-only
    // stays. A stored 0 is a real value that clears all three bits, which is why absence is -1.
    return (natural & ~kAttrStoredMask) | static_cast<unsigned>(stored);
}

}  // namespace

unsigned apply_stored_attributes(unsigned natural, const std::string& path) {
    return with_stored(natural, stored_attributes(path));
}

unsigned apply_stored_value(unsigned natural, const char* text, long length) {
    return with_stored(natural, parse_stored(text, length));
}

bool file_attributes(const std::string& path, unsigned& attributes) {
    struct stat status {};
    bool dangling = false;
    if (!path_status(path, status, dangling)) return false;
    unsigned natural = natural_attributes(status, dangling, last_component(path));
    // getxattr follows links, so a dangling one has no target to read from.
    attributes = dangling ? natural : apply_stored_attributes(natural, path);
    return true;
}

SetAttributesResult set_file_attributes(const std::string& path, unsigned attributes) {
    struct stat status {};
    bool dangling = false;
    if (!path_status(path, status, dangling)) return SetAttributesResult::QueryFailed;
    if (dangling) {
        // path_status succeeded, so no failing call has set errno for this case.
        errno = ENOENT;
        return SetAttributesResult::SetFailed;
    }
    unsigned natural = natural_attributes(status, false, last_component(path)) & kAttrStoredMask;
    unsigned wanted = attributes & kAttrStoredMask;
    mode_t mode = permissions_for(status, (attributes & kAttrReadOnly) != 0);
    // Setting a user xattr needs write permission (for anyone but root), so
    // the stored bits go first while the file is still writable and last
    // when it is only about to become so.
    bool writable_now = (status.st_mode & S_IWUSR) != 0;
    if (writable_now && !store_attributes(path, wanted, natural)) return SetAttributesResult::SetFailed;
    if (mode != (status.st_mode & 07777) && chmod(path.c_str(), mode) != 0) return SetAttributesResult::SetFailed;
    if (!writable_now && !store_attributes(path, wanted, natural)) return SetAttributesResult::SetFailed;
    return SetAttributesResult::Ok;
}

}  // namespace util
