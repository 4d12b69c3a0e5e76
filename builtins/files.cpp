/*
 * Wraps POSIX file calls and the util helpers as Lisp built-ins and lists them in the table at the
 * end. A call checks its argument cells, turns the names from the internal encoding into the
 * kernel's, runs the operation and, on success, returns a name cell it was given, a list, an
 * integer or t. Failure is nil, in general after a message that carries errno or a fixed text. No
 * state is kept here between calls.
 */
#include "builtins/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <string>

#include "builtins/family.h"
#include "builtins/file_messages.h"
#include "builtins/os_error.h"
#include "lisp/message.h"
#include "util/encoding.h"
#include "util/file_attributes.h"
#include "util/file_copy.h"
#include "util/path.h"
#include "util/tree_removal.h"

namespace builtins {

namespace {

Cell* second(Cell* args) { return lisp::car(lisp::cdr(args)); }

// A name as the kernel wants it.
std::string external(const Cell* name) { return util::to_external(name->text); }

// A directory name with one trailing separator removed, as the kernel wants it.
std::string external_directory(const Cell* name) {
    // Works on a copy, so the cell's own text keeps its separator for the return value and for
    // messages.
    std::string text = name->text;
    util::remove_slash(text);
    return util::to_external(text);
}

// Lisp integers are 32 bits: a larger size or time is pinned, not wrapped.
Cell* make_clamped(LispInterpreter& interpreter, long long value) {
    // The comparison happens in 64 bits, before the narrowing cast: a size of 3221225472 bytes
    // becomes 2147483647, not a negative number.
    constexpr long long low = std::numeric_limits<std::int32_t>::min();
    constexpr long long high = std::numeric_limits<std::int32_t>::max();
    return lisp::make_integer(interpreter, static_cast<std::int32_t>(value < low ? low : value > high ? high : value));
}

Cell* bi_readdir(LispInterpreter& interpreter, Cell* args, int) {
    Cell* directory = lisp::car(args);
    if (!lisp::is_string(directory)) return lisp::usage_error(interpreter);
    DIR* dir = opendir(external_directory(directory).c_str());
    // A directory that cannot be opened gives nil without a message, the same value as an empty
    // one.
    if (!dir) return nullptr;
    // Consing each name onto the front gives the reverse of the reading order.
    Cell* names = nullptr;
    // The entry belongs to the open directory stream and may be overwritten by the next readdir,
    // so the name is converted into a Lisp string at once.
    while (dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        Cell* pair =
            lisp::make_cons(interpreter, lisp::make_string(interpreter, util::to_internal(entry->d_name)), names);
        // Leaves the loop instead of returning, so that closedir still runs.
        if (!pair) break;  // pool exhausted: the names so far
        names = pair;
    }
    closedir(dir);
    return names;
}

Cell* bi_copy_file(LispInterpreter& interpreter, Cell* args, int) {
    Cell* source = lisp::car(args);
    Cell* destination = second(args);
    if (!lisp::is_string(source) || !lisp::is_string(destination))
        return lisp::usage_error(interpreter);
    util::CopyResult result = util::copy_file(external(source), external(destination));
    if (result.ok()) return destination;
    // The failed step picks the message. The same-file case has its own text instead of an errno,
    // an attribute failure is reported without a name, and the rest name whichever of the two
    // files the result blames.
    if (result.failed == util::CopyStep::SameFile)
        lisp::lisp_message(1, "%s: %s\n", destination->text, msg::kSameFile.c_str());
    else if (result.failed == util::CopyStep::Attributes)
        report_error(result.error);
    else
        report_named_error(result.names_source() ? source->text : destination->text, result.error);
    return nullptr;
}

Cell* bi_copy_time(LispInterpreter& interpreter, Cell* args, int) {
    Cell* source = lisp::car(args);
    Cell* destination = second(args);
    if (!lisp::is_string(source) || !lisp::is_string(destination))
        return lisp::usage_error(interpreter);
    // Both calls follow symbolic links, so times pass between the targets. The destination must
    // exist, as utimensat creates nothing.
    struct stat status {};
    if (stat(external(source).c_str(), &status) != 0) {
        report_named_error(source->text, errno);
        return nullptr;
    }
    // utimensat wants the access time first and the modification time second; the timespec fields
    // keep the nanoseconds.
    const struct timespec times[2] = {status.st_atim, status.st_mtim};
    if (utimensat(AT_FDCWD, external(destination).c_str(), times, 0) != 0) {
        report_named_error(destination->text, errno);
        return nullptr;
    }
    return destination;
}

Cell* bi_rm_fr(LispInterpreter& interpreter, Cell* args, int) {
    Cell* directory = lisp::car(args);
    if (!lisp::is_string(directory)) return lisp::usage_error(interpreter);
    // remove_tree passes paths in the kernel's encoding, so they are converted back before they
    // are shown.
    auto report = [](const std::string& path, int error) {
        report_named_error(util::to_internal(path).c_str(), error);
    };
    return util::remove_tree(external_directory(directory), report) == util::TreeRemoval::Removed ? directory
                                                                                                   : nullptr;
}

// Serves both remove and unlink. A symbolic link is itself removed and its target stays.
Cell* bi_remove(LispInterpreter& interpreter, Cell* args, int) {
    Cell* name = lisp::car(args);
    if (!lisp::is_string(name)) return lisp::usage_error(interpreter);
    if (unlink(external(name).c_str()) != 0) {
        report_named_error(name->text, errno);
        return nullptr;
    }
    return name;
}

// The result is read by position: mode, size, access, modification and change time, then the
// attribute bits. Numbers from the status go through make_clamped, so large ones stop at the
// 32-bit limits.
Cell* bi_stat(LispInterpreter& interpreter, Cell* args, int) {
    Cell* name = lisp::car(args);
    if (!lisp::is_string(name)) return lisp::usage_error(interpreter);
    std::string path = external_directory(name);
    struct stat status {};
    bool dangling = false;
    if (!util::path_status(path, status, dangling)) {
        report_named_error(name->text, errno);
        return nullptr;
    }
    // The attributes start from what the status and the last path component imply. Stored ones are
    // applied on top, except for a dangling link, which keeps the natural ones.
    unsigned attributes = util::natural_attributes(status, dangling, util::last_component(path));
    if (!dangling) attributes = util::apply_stored_attributes(attributes, path);
    lisp::ListBuilder list(interpreter);
    list.append(make_clamped(interpreter, status.st_mode));
    list.append(make_clamped(interpreter, status.st_size));
    list.append(make_clamped(interpreter, status.st_atime));
    list.append(make_clamped(interpreter, status.st_mtime));
    list.append(make_clamped(interpreter, status.st_ctime));
    list.append(lisp::make_integer(interpreter, static_cast<std::int32_t>(attributes)));
    // A list that could not be completed becomes nil, so a script never sees one with elements
    // missing.
    return list.failed() ? nullptr : list.list();
}

Cell* bi_mkdir(LispInterpreter& interpreter, Cell* args, int count) {
    Cell* name = lisp::car(args);
    // The table gives mkdir any arity because the mode is optional, so the count has to be checked
    // here.
    if ((count != 1 && count != 2) || !lisp::is_string(name)) return lisp::usage_error(interpreter);
    // The mode is a plain number, so a script wanting octal 0755 passes 493. The kernel still
    // takes the umask off it, the default 0777 included.
    auto mode = static_cast<mode_t>(count == 2 ? lisp::int_value(second(args)) : 0777);
    if (mkdir(external(name).c_str(), mode) != 0) {
        report_named_error(name->text, errno);
        return nullptr;
    }
    return name;
}

// The kernel refuses a directory that still has entries; rm-fr is the one for whole trees.
Cell* bi_rmdir(LispInterpreter& interpreter, Cell* args, int) {
    Cell* name = lisp::car(args);
    if (!lisp::is_string(name)) return lisp::usage_error(interpreter);
    if (rmdir(external(name).c_str()) != 0) {
        report_named_error(name->text, errno);
        return nullptr;
    }
    return name;
}

// Renames without ever replacing an existing entry, as wex's scripts
// expect a rename onto an existing name to fail. File systems without
// RENAME_NOREPLACE get a check first.
int rename_no_replace(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    // Only these two codes lead on to the fallback. Any other, EEXIST among them, is the final
    // answer and is returned as an errno value, with 0 for success.
    if (errno != EINVAL && errno != ENOSYS) return errno;
    struct stat status {};
    // lstat looks at the entry itself, so a dangling symbolic link also counts as an existing
    // name.
    if (lstat(to.c_str(), &status) == 0) return EEXIST;
    return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

Cell* bi_rename(LispInterpreter& interpreter, Cell* args, int) {
    Cell* from = lisp::car(args);
    Cell* to = second(args);
    if (!lisp::is_string(from) || !lisp::is_string(to)) return lisp::usage_error(interpreter);
    if (int error = rename_no_replace(external(from), external(to))) {
        report_named_error(from->text, error);
        return nullptr;
    }
    return to;
}

// Success gives t, not the name. The usage and failure texts are fixed and written here; chmod and
// gemod have no usage text in the table.
Cell* bi_chmod(LispInterpreter&, Cell* args, int) {
    Cell* name = lisp::car(args);
    Cell* attributes = second(args);
    if (!lisp::is_string(name) || !lisp::is_integer(attributes)) return lisp::fail("(chmod <filename> <attr>)\n");
    switch (util::set_file_attributes(external(name), static_cast<unsigned>(attributes->value))) {
    case util::SetAttributesResult::Ok: return lisp::t_cell();
    case util::SetAttributesResult::QueryFailed: return lisp::fail("chmod: fail to DosQueryPathInfo()\n");
    case util::SetAttributesResult::SetFailed: return lisp::fail("chmod: fail to DosSetPathInfo()\n");
    }
    return nullptr;
}

Cell* bi_gemod(LispInterpreter& interpreter, Cell* args, int) {
    Cell* name = lisp::car(args);
    if (!lisp::is_string(name)) return lisp::fail("(gemod <filename>)\n");
    unsigned attributes = 0;
    if (!util::file_attributes(external(name), attributes)) return lisp::fail("gemod: fail to DosQueryPathInfo()\n");
    return lisp::make_integer(interpreter, static_cast<std::int32_t>(attributes));
}

}  // namespace

// The bound is repeated in files.h, so a new entry means changing both. Too many entries do not
// compile, while too few would leave blank ones at the end.
const BuiltinEntry kFileBuiltins[12] = {
    {"chmod", FunctionKind::Builtin, 2, bi_chmod},
    {"copy-file", FunctionKind::Builtin, 2, bi_copy_file, 0, "(copy-file <sourcefilename> <destfilename>)\n"},
    {"copy-time", FunctionKind::Builtin, 2, bi_copy_time, 0, "(copy-time <sourcefilename> <destfilename>)\n"},
    {"gemod", FunctionKind::Builtin, 1, bi_gemod},
    {"mkdir", FunctionKind::Builtin, kAnyArity, bi_mkdir, 0, "(mkdir name [mode])\n"},
    {"readdir", FunctionKind::Builtin, 1, bi_readdir, 0, "(readdir <directory>)\n"},
    {"remove", FunctionKind::Builtin, 1, bi_remove, 0, "(remove <filename>)\n"},
    {"rename", FunctionKind::Builtin, 2, bi_rename, 0, "(rename oldname newname)\n"},
    {"rm-fr", FunctionKind::Builtin, 1, bi_rm_fr, 0, "(rm-fr <directory>)\n"},
    {"rmdir", FunctionKind::Builtin, 1, bi_rmdir, 0, "(rmdir name)\n"},
    {"stat", FunctionKind::Builtin, 1, bi_stat, 0, "(stat <filename>)\n"},
    {"unlink", FunctionKind::Builtin, 1, bi_remove, 0, "(remove <filename>)\n"},
};

}  // namespace builtins
