#include "builtins/file_operations.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "builtins/builtin_host.h"
#include "builtins/os_error.h"
#include "fileops/file_operations.h"
#include "fileops/make_directories.h"
#include "lisp/evaluator.h"
#include "lisp/interpreter.h"
#include "lisp/message.h"
#include "util/encoding.h"

namespace builtins {

using fileops::Decision;
using lisp::BuiltinEntry;
using lisp::Cell;
using lisp::FunctionKind;
using lisp::kAnyArity;
using lisp::LispInterpreter;

namespace {

Cell* usage(const char* text) {
    lisp::lisp_message(1, "%s", text);
    return nullptr;
}

Cell* nth(Cell* args, int n) {
    for (; n > 0; --n) args = lisp::cdr(args);
    return lisp::car(args);
}

std::int32_t clamped(std::uint64_t value) {
    return static_cast<std::int32_t>(std::min<std::uint64_t>(value, std::numeric_limits<std::int32_t>::max()));
}

Cell* make_symbol(LispInterpreter& interpreter, const char* text) {
    return lisp::make_symbol(interpreter, text, std::char_traits<char>::length(text));
}

// One string, or a list of strings, in the system encoding; false when
// anything else stands there.
bool external_names(Cell* names, std::vector<std::string>& out) {
    if (lisp::is_string(names)) {
        out.push_back(util::to_external(names->text));
        return true;
    }
    for (Cell* node = names; node; node = lisp::cdr(node)) {
        if (!lisp::is_cons(node) || !lisp::is_string(node->car)) return false;
        out.push_back(util::to_external(node->car->text));
    }
    return true;
}

// nil, or a symbol naming a function.
bool function_name(Cell* cell, const char*& name) {
    name = lisp::is_symbol(cell) ? cell->text : nullptr;
    return !cell || lisp::is_symbol(cell);
}

// t or yes, no (or nil), all, none, stop; anything else counts as no.
Decision decision_of(Cell* answer) {
    if (answer == lisp::t_cell()) return Decision::Yes;
    if (!lisp::is_symbol(answer)) return Decision::No;
    std::string_view word = answer->text;
    if (word == "yes") return Decision::Yes;
    if (word == "all") return Decision::All;
    if (word == "none") return Decision::None;
    if (word == "stop") return Decision::Stop;
    return Decision::No;
}

// The engine's questions, failures and progress, in Lisp.
class LispObserver : public fileops::OperationObserver {
public:
    LispObserver(LispInterpreter& interpreter, const char* verb, const char* ask, const char* progress,
                 const char* report)
        : interpreter_(interpreter), verb_(verb), ask_(ask), progress_(progress), report_(report) {}

    Decision overwrite(const std::string& source, const std::string& target) override {
        return ask({source, target}, Decision::No);
    }
    Decision delete_directory(const std::string& path) override { return ask({path}, Decision::Yes); }
    void failed(const fileops::Failure& failure) override;
    void progress(const fileops::Progress& progress) override;
    bool stop_requested() override {
        if (interpreter_.unwinding) return true;
        OperationFeedback* feedback = host_of(interpreter_).operation_feedback;
        return feedback && feedback->stop_typed();
    }

private:
    Decision ask(std::initializer_list<std::string> paths, Decision without_function);

    LispInterpreter& interpreter_;
    const char* verb_;
    const char* ask_;
    const char* progress_;
    const char* report_;
};

// "cannot copy PATH: CAUSE", to the report function when there is one,
// else to the message channel.
void LispObserver::failed(const fileops::Failure& failure) {
    std::string text = std::string("cannot ") + verb_ + " " + util::to_internal(failure.path) + ": " +
                       util::to_internal(fileops::failure_cause(failure));
    if (!report_) {
        lisp::lisp_message(1, "%s\n", text.c_str());
        return;
    }
    if (Cell* argument = lisp::make_cons(interpreter_, lisp::make_string(interpreter_, text), nullptr))
        lisp::apply(interpreter_, report_, argument, 1, false);
}

Decision LispObserver::ask(std::initializer_list<std::string> paths, Decision without_function) {
    if (!ask_) return without_function;
    lisp::ListBuilder arguments(interpreter_);
    for (const std::string& path : paths) arguments.append(lisp::make_string(interpreter_, util::to_internal(path)));
    if (arguments.failed()) return Decision::Stop;
    Cell* answer = lisp::apply(interpreter_, ask_, arguments.list(), static_cast<int>(paths.size()), false);
    // Ctrl-G in the question stops the evaluation, and so the operation.
    return interpreter_.unwinding ? Decision::Stop : decision_of(answer);
}

// (PROGRESS DONE TOTAL NAME KIB-DONE KIB-TOTAL): TOTAL is nil while the
// entries are still counted. A few cells per call, and a call at most
// every kProgressIntervalMs, whatever the number of files.
void LispObserver::progress(const fileops::Progress& progress) {
    if (!progress_) return;
    std::string name = progress.name;
    if (progress.directory) name = *progress.directory + "/" + name;
    lisp::ListBuilder arguments(interpreter_);
    arguments.append(lisp::make_integer(interpreter_, clamped(progress.done)));
    arguments.append(progress.counting
                         ? nullptr
                         : lisp::make_integer(interpreter_, clamped(std::max(progress.total, progress.done))));
    arguments.append(lisp::make_string(interpreter_, util::to_internal(name)));
    arguments.append(lisp::make_integer(interpreter_, clamped(progress.bytes_done / 1024)));
    arguments.append(lisp::make_integer(interpreter_, clamped(progress.bytes_total / 1024)));
    if (arguments.failed()) return;
    lisp::apply(interpreter_, progress_, arguments.list(), 5, false);
    if (OperationFeedback* feedback = host_of(interpreter_).operation_feedback) feedback->show_now();
}

// (DONE SKIPPED FAILED STOPPED NOT-DONE): NOT-DONE holds the entries as
// given (the same strings) that were not done, in their order.
Cell* summary_list(LispInterpreter& interpreter, const fileops::Summary& summary, Cell* entries) {
    lisp::ListBuilder not_done(interpreter);
    std::size_t i = 0;
    if (lisp::is_string(entries)) {
        if (summary.outcomes[0] != fileops::Outcome::Done) not_done.append(entries);
    } else {
        for (Cell* node = entries; lisp::is_cons(node); node = node->cdr, ++i)
            if (summary.outcomes[i] != fileops::Outcome::Done) not_done.append(node->car);
    }
    lisp::ListBuilder out(interpreter);
    out.append(lisp::make_integer(interpreter, summary.count(fileops::Outcome::Done)));
    out.append(lisp::make_integer(interpreter, summary.count(fileops::Outcome::Skipped)));
    out.append(lisp::make_integer(interpreter, summary.count(fileops::Outcome::Failed)));
    out.append(summary.stopped ? lisp::t_cell() : nullptr);
    out.append(not_done.list());
    return out.failed() || not_done.failed() ? nullptr : out.list();
}

// The optional function arguments from the first at index first: ask,
// progress and report. False when one is neither nil nor a symbol.
bool function_arguments(Cell* args, int first, const char* (&names)[3]) {
    for (int i = 0; i < 3; ++i)
        if (!function_name(nth(args, first + i), names[i])) return false;
    return true;
}

// (tree-copy SOURCES DESTINATION [ASK [PROGRESS [REPORT]]]) and tree-move.
Cell* transfer(LispInterpreter& interpreter, Cell* args, int count, bool move) {
    const char* text = move ? "(tree-move <sources> <destination> [ask [progress [report]]])\n"
                            : "(tree-copy <sources> <destination> [ask [progress [report]]])\n";
    std::vector<std::string> sources;
    Cell* destination = nth(args, 1);
    const char* functions[3] = {};
    if (count < 2 || count > 5 || !external_names(nth(args, 0), sources) || !lisp::is_string(destination) ||
        !function_arguments(args, 2, functions))
        return usage(text);
    if (sources.empty()) return summary_list(interpreter, fileops::Summary{}, nullptr);
    LispObserver observer(interpreter, move ? "move" : "copy", functions[0], functions[1], functions[2]);
    std::string target = util::to_external(destination->text);
    fileops::Summary summary = move ? fileops::move_entries(sources, target, observer)
                                    : fileops::copy_entries(sources, target, observer);
    return summary_list(interpreter, summary, nth(args, 0));
}

Cell* bi_tree_copy(LispInterpreter& interpreter, Cell* args, int count) {
    return transfer(interpreter, args, count, false);
}

Cell* bi_tree_move(LispInterpreter& interpreter, Cell* args, int count) {
    return transfer(interpreter, args, count, true);
}

// (tree-delete PATHS [ASK [PROGRESS [REPORT]]]): ASK is asked for each
// directory given (not for a link to one); without it they go unasked.
Cell* bi_tree_delete(LispInterpreter& interpreter, Cell* args, int count) {
    std::vector<std::string> paths;
    const char* functions[3] = {};
    if (count < 1 || count > 4 || !external_names(nth(args, 0), paths) || !function_arguments(args, 1, functions))
        return usage("(tree-delete <paths> [ask [progress [report]]])\n");
    if (paths.empty()) return summary_list(interpreter, fileops::Summary{}, nullptr);
    LispObserver observer(interpreter, "delete", functions[0], functions[1], functions[2]);
    return summary_list(interpreter, fileops::delete_entries(paths, observer), nth(args, 0));
}

// (make-directories PATH): the first directory made; nil, after a message
// naming the part that failed, when none could be made.
Cell* bi_make_directories(LispInterpreter& interpreter, Cell* args, int) {
    Cell* path = lisp::car(args);
    if (!lisp::is_string(path)) return usage("(make-directories <path>)\n");
    fileops::MadeDirectories made = fileops::make_directories(util::to_external(path->text));
    if (made.error != 0) {
        report_named_error(util::to_internal(made.failed_at).c_str(), made.error);
        return nullptr;
    }
    return lisp::make_string(interpreter, util::to_internal(made.first_made));
}

// (entry-kind PATH): file, directory, link, fifo, socket or device, the
// entry itself and not what a link points to; nil when there is none.
Cell* bi_entry_kind(LispInterpreter& interpreter, Cell* args, int) {
    Cell* path = lisp::car(args);
    if (!lisp::is_string(path)) return usage("(entry-kind <path>)\n");
    struct stat status {};
    if (lstat(util::to_external(path->text).c_str(), &status) != 0) return nullptr;
    switch (status.st_mode & S_IFMT) {
    case S_IFREG: return make_symbol(interpreter, "file");
    case S_IFDIR: return make_symbol(interpreter, "directory");
    case S_IFLNK: return make_symbol(interpreter, "link");
    case S_IFIFO: return make_symbol(interpreter, "fifo");
    case S_IFSOCK: return make_symbol(interpreter, "socket");
    default: return make_symbol(interpreter, "device");
    }
}

// (read-link PATH): the text of a symbolic link; nil for anything else.
Cell* bi_read_link(LispInterpreter& interpreter, Cell* args, int) {
    Cell* path = lisp::car(args);
    if (!lisp::is_string(path)) return usage("(read-link <path>)\n");
    std::string text(4096, '\0');
    ssize_t got = readlink(util::to_external(path->text).c_str(), text.data(), text.size());
    if (got < 0) return nullptr;
    text.resize(static_cast<std::size_t>(got));
    return lisp::make_string(interpreter, util::to_internal(text));
}

}  // namespace

const BuiltinEntry kFileOperationBuiltins[6] = {
    {"entry-kind", FunctionKind::Builtin, 1, bi_entry_kind},
    {"make-directories", FunctionKind::Builtin, 1, bi_make_directories},
    {"read-link", FunctionKind::Builtin, 1, bi_read_link},
    {"tree-copy", FunctionKind::Builtin, kAnyArity, bi_tree_copy},
    {"tree-delete", FunctionKind::Builtin, kAnyArity, bi_tree_delete},
    {"tree-move", FunctionKind::Builtin, kAnyArity, bi_tree_move},
};

}  // namespace builtins
