#include "builtins/file_facts.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include "builtins/lisp_quantities.h"
#include "builtins/os_error.h"
#include "lisp/message.h"
#include "util/encoding.h"
#include "util/file_attributes.h"
#include "util/home_path.h"
#include "util/link_target.h"
#include "util/path.h"
#include "util/quantity_text.h"

namespace builtins {

using lisp::Cell;
using lisp::FunctionKind;
using lisp::kAnyArity;
using lisp::LispInterpreter;

namespace {

Cell* second_arg(Cell* args) { return lisp::car(lisp::cdr(args)); }

const char* text_of(const Cell* cell) { return lisp::is_string(cell) && cell->text ? cell->text : nullptr; }

// (size-text size [exact]): "4.656G" as the panels show it, or with exact
// every byte, grouped: "5,000,000,000".
Cell* bi_size_text(LispInterpreter& interpreter, Cell* args, int count) {
    std::uint64_t size = 0;
    if (count < 1 || count > 2 || !size_of(lisp::car(args), size)) return lisp::usage_error(interpreter, "(size-text <size> [exact])\n");
    return lisp::make_string(interpreter,
                             count == 2 && second_arg(args) ? util::grouped_size_text(size) : util::size_text(size));
}

// (size+ size ...): the sum, as a size; the largest size when it would pass 64 bits.
Cell* bi_size_plus(LispInterpreter& interpreter, Cell* args, int) {
    std::uint64_t total = 0;
    for (Cell* rest = args; rest; rest = lisp::cdr(rest)) {
        std::uint64_t size = 0;
        if (!size_of(lisp::car(rest), size)) return lisp::usage_error(interpreter, "(size+ <size> ...)\n");
        total = size > std::numeric_limits<std::uint64_t>::max() - total ? std::numeric_limits<std::uint64_t>::max()
                                                                         : total + size;
    }
    return size_value(interpreter, total);
}

// (date-text date [full]): "Mar  5 09:05" within the six months before
// now, else "Mar  5  2019"; with full "2026-12-16 10:20:33".
Cell* bi_date_text(LispInterpreter& interpreter, Cell* args, int count) {
    util::LocalStamp stamp;
    if (count < 1 || count > 2 || !date_of(lisp::car(args), stamp)) return lisp::usage_error(interpreter, "(date-text <date> [full])\n");
    if (count == 2 && second_arg(args)) return lisp::make_string(interpreter, util::full_date_text(stamp));
    return lisp::make_string(interpreter, util::date_text(stamp, util::calendar_time(stamp), std::time(nullptr)));
}

// (file-info path): (size date attributes link-target) of what the path
// names, a link followed (a dangling link: no size, its own date); the
// link's target as it reads, or nil for no link.
Cell* bi_file_info(LispInterpreter& interpreter, Cell* args, int) {
    const char* name = text_of(lisp::car(args));
    if (!name) return lisp::usage_error(interpreter, "(file-info <filename>)\n");
    std::string text = name;
    util::remove_slash(text);
    std::string path = util::to_external(text);
    struct stat own {};
    if (lstat(path.c_str(), &own) != 0) {
        report_named_error(name, errno);
        return nullptr;
    }
    bool link = S_ISLNK(own.st_mode);
    struct stat status = own;
    bool dangling = link && stat(path.c_str(), &status) != 0;
    if (dangling) status = own, status.st_size = 0;
    unsigned attributes = util::natural_attributes(status, dangling, util::last_component(path));
    if (!dangling) attributes = util::apply_stored_attributes(attributes, path);
    lisp::ListBuilder list(interpreter);
    list.append(size_value(interpreter, static_cast<std::uint64_t>(status.st_size)));
    list.append(date_value(interpreter, util::local_stamp(status.st_mtime)));
    list.append(lisp::make_integer(interpreter, static_cast<std::int32_t>(attributes)));
    list.append(link ? lisp::make_string(interpreter, util::link_target(path)) : nullptr);
    return list.failed() ? nullptr : list.list();
}

// The reason a path cannot be read (a directory listed, anything else
// opened), or empty when it can. Nothing is read, and a fifo or a device
// is opened without waiting.
std::string unreadable_reason(const std::string& path, bool want_directory) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) return error_text(errno);
    if (S_ISDIR(status.st_mode)) {
        DIR* dir = opendir(path.c_str());
        if (!dir) return error_text(errno);
        closedir(dir);
        return {};
    }
    if (want_directory) return error_text(ENOTDIR);
    if (!S_ISREG(status.st_mode)) return {};  // fifos and devices are not opened here
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return error_text(errno);
    close(fd);
    return {};
}

// (why-unreadable path [directory]): nil when the path can be read (with
// directory: when it is a directory that can be listed), else why not, as
// the system says it ("Permission denied", "Not a directory", ...).
Cell* bi_why_unreadable(LispInterpreter& interpreter, Cell* args, int count) {
    const char* name = text_of(lisp::car(args));
    if (!name || count < 1 || count > 2) return lisp::usage_error(interpreter, "(why-unreadable <path> [directory])\n");
    std::string reason = unreadable_reason(util::to_external(name), count == 2 && second_arg(args));
    return reason.empty() ? nullptr : lisp::make_string(interpreter, reason);
}

// (expand-path text [directory]): "~" expanded, and a relative path put
// under directory when one is given.
Cell* bi_expand_path(LispInterpreter& interpreter, Cell* args, int count) {
    const char* text = text_of(lisp::car(args));
    const char* directory = count == 2 ? text_of(second_arg(args)) : nullptr;
    if (!text || count < 1 || count > 2 || (count == 2 && !directory)) return lisp::usage_error(interpreter, "(expand-path <path> [directory])\n");
    std::string path = util::expand_home(text);
    if (directory && (path.empty() || path[0] != '/')) {
        std::string joined = directory;
        if (joined.empty() || joined.back() != '/') joined += '/';
        path = joined + path;
    }
    return lisp::make_string(interpreter, path);
}

}  // namespace

const lisp::BuiltinEntry kFileFactBuiltins[6] = {
    {"date-text", FunctionKind::Builtin, kAnyArity, bi_date_text},
    {"expand-path", FunctionKind::Builtin, kAnyArity, bi_expand_path},
    {"file-info", FunctionKind::Builtin, 1, bi_file_info},
    {"size+", FunctionKind::Builtin, kAnyArity, bi_size_plus},
    {"size-text", FunctionKind::Builtin, kAnyArity, bi_size_text},
    {"why-unreadable", FunctionKind::Builtin, kAnyArity, bi_why_unreadable},
};

}  // namespace builtins
