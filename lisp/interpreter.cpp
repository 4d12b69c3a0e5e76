/*
 * Builds and tears down an interpreter and runs Lisp text through it. The constructor makes the
 * pool, symbols and texts, then the two tables that need them. A file is read whole, cleaned and
 * converted, then handled much like a text in memory: a Tokenizer becomes the interpreter's
 * current one, each form is read from it and evaluated, and the outer tokenizer and form are put
 * back, so loads can nest.
 */
#include "lisp/interpreter.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "lisp/binding_forms.h"
#include "lisp/constants.h"
#include "lisp/evaluator.h"
#include "lisp/message.h"
#include "lisp/world_version.h"
#include "lisp/messages.h"
#include "lisp/printer.h"
#include "lisp/reader.h"
#include "lisp/tokenizer.h"
#include "util/dbcs.h"
#include "util/encoding.h"

namespace lisp {

namespace {

// CR LF line ends made LF, in place.
void drop_carriage_returns(std::string& text) {
    // What lies before the first CR is already in place, so copying starts there and kept never
    // passes i. For "a\r\nb" kept starts at 1, the CR is skipped, LF and b move to 1 and 2, and
    // the length becomes 3. A CR with no LF after it stays.
    std::size_t kept = text.find('\r');
    if (kept == std::string::npos) return;
    for (std::size_t i = kept; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) text[kept++] = text[i];
    text.resize(kept);
}

// The whole file as internal text: cut at the first Ctrl-Z, CR LF line ends
// made LF (the text mode of the system the files come from), and converted
// from UTF-8 when it is UTF-8. Read straight into one string: start-up
// reads wex.ini, and every fresh page costs a fault.
bool read_lisp_file(const std::string& path, std::string& text) {
    std::string outside_path = util::to_external(path);
    std::FILE* file = std::fopen(outside_path.c_str(), "rb");
    if (!file) {
        write_stderr_format("%s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    std::string raw;
    struct stat status {};
    // A regular file of 100 bytes gets a block of 101, so the first read comes back short and the
    // loop ends. Other files, and those of size 0, grow by 65536 until a read is short.
    std::size_t block = 65536;
    if (fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0)
        block = static_cast<std::size_t>(status.st_size) + 1;  // + 1: the end is seen in one more read
    std::size_t used = 0;
    for (;;) {
        raw.resize(used + block);
        std::size_t n = std::fread(raw.data() + used, 1, block, file);
        used += n;
        if (n < block) break;
    }
    raw.resize(used);
    bool failed = std::ferror(file) != 0;
    // Saved before fclose, which may change errno.
    int error = errno;
    std::fclose(file);
    if (failed) {
        write_stderr_format("%s: %s\n", path.c_str(), std::strerror(error));
        return false;
    }
    std::size_t ctrl_z = raw.find('\x1A');
    if (ctrl_z != std::string::npos) raw.resize(ctrl_z);
    drop_carriage_returns(raw);
    text = util::lisp_source_to_internal(std::move(raw));
    return true;
}

bool trace_enabled(LispInterpreter& interpreter) { return get_variable(interpreter, "vel-lisp-trace") != nullptr; }

Cell* bi_load(LispInterpreter& interpreter, Cell* args, int) {
    Cell* name = car(args);
    if (!argcheck(interpreter, is_string(name))) return nullptr;
    return load_file(interpreter, name->text) == 0 ? t_cell() : nullptr;
}

Cell* bi_report(LispInterpreter& interpreter, Cell*, int) {
    LimallocStats texts = interpreter.texts().limalloc_stats();
    write_stderr_format(msg::kReportTexts, texts.count, texts.reserved);
    write_stderr_format("Number of objects: %ld/%ld (used/reserved)\n", interpreter.pool().used(),
                        interpreter.pool().capacity());
    return nullptr;
}

}  // namespace

LispInterpreter::LispInterpreter(int capacity, std::span<const BuiltinEntry> registry) {
    note_world_change();
    util::nls_init();
    // Without a pool the constructor stops here with ready_ false and the tables still null, so
    // callers must check ready() before they use an accessor.
    pool_ = std::make_unique<ChipAlloc>(capacity);
    if (!pool_->ok()) {
        pool_.reset();
        lisp_message(1, "lisp: Fail to allocate memory pool.\n");
        return;
    }
    symbols_ = std::make_unique<SymbolTable>();
    texts_ = std::make_unique<LimallocRegistry>();
    variables_ = std::make_unique<VariableTable>(*symbols_, *texts_, constant_table());
    functions_ = std::make_unique<FunctionTable>(*symbols_, *texts_, registry);
    init_small_integers();
    // With an 8 MB stack half is 4 MB, so kMaxEvalStackBytes (3 MB) wins; with 4 MB the limit
    // becomes 2 MB. An unlimited stack, or a failed query, leaves the default.
    rlimit stack{};
    if (getrlimit(RLIMIT_STACK, &stack) == 0 && stack.rlim_cur != RLIM_INFINITY)
        eval_stack_limit = std::min(kMaxEvalStackBytes, static_cast<long>(stack.rlim_cur / 2));
    ready_ = true;
}

LispInterpreter::~LispInterpreter() {
    note_world_change();
    // Comes before the tables go: a later message would otherwise look up *quiet-error* in a table
    // already freed.
    forget_message_interpreter(this);
    ready_ = false;
    variables_.reset();
    functions_.reset();
    texts_.reset();
    pool_.reset();
    symbols_.reset();
}

void LispInterpreter::remove_root_source(RootSource* source) {
    std::erase(root_sources_, source);
}

// Null means either unbound or nil; the caller cannot tell them apart.
Cell* get_variable(LispInterpreter& interpreter, const char* name) {
    Binding* binding = interpreter.variables().find(name);
    return binding ? VariableTable::value(interpreter, binding) : nullptr;
}

bool function_exists(LispInterpreter& interpreter, const char* name) {
    return interpreter.functions().find(name) >= 0;
}

int load_file(LispInterpreter& interpreter, const std::string& path) {
    std::string text;
    if (!read_lisp_file(path, text)) {
        lisp_message(1, "load: Can't read `%s' .\n", path.c_str());
        return -1;
    }
    Tokenizer tokens(text.c_str());
    Tokenizer* outer = interpreter.current_tokenizer;
    Cell* outer_expression = interpreter.current_expression;  // a load inside a load keeps it rooted
    interpreter.current_tokenizer = &tokens;
    int result = 0;
    for (;;) {
        // The end is tested only after a form, so even an empty file goes through one read;
        // eval_text tests first.
        Cell* expression = read_expression(interpreter);
        if (interpreter.parse_error) {
            result = -1;
            break;
        }
        interpreter.current_expression = expression;
        // Looked up anew for each form, so a file can switch tracing on or off for the forms that
        // follow.
        if (trace_enabled(interpreter)) print_tree(expression, 0);
        eval(interpreter, expression);
        interpreter.current_expression = outer_expression;
        if (tokens.at_end()) break;
    }
    interpreter.current_tokenizer = outer;
    return result;
}

Cell* eval_text(LispInterpreter& interpreter, const char* text) {
    Tokenizer tokens(text);
    Tokenizer* outer = interpreter.current_tokenizer;
    Cell* outer_expression = interpreter.current_expression;
    interpreter.current_tokenizer = &tokens;
    Cell* value = nullptr;
    // A syntax error ends the loop but keeps value, so the result is that of the last form
    // evaluated before it, or null if there was none.
    while (!tokens.at_end()) {
        Cell* expression = read_expression(interpreter);
        if (interpreter.parse_error) break;
        interpreter.current_expression = expression;
        value = eval(interpreter, expression);
    }
    interpreter.current_expression = outer_expression;
    interpreter.current_tokenizer = outer;
    return value;
}

std::span<const std::span<const BuiltinEntry>> core_builtins() {
    // Static, because the returned span only points at this array.
    static const std::span<const BuiltinEntry> families[] = {
        kEvaluatorBuiltins, kBindingBuiltins, kReaderBuiltins, kInterpreterBuiltins, kPrinterBuiltins,
    };
    return families;
}

const BuiltinEntry kInterpreterBuiltins[2] = {
    {"_report", FunctionKind::Builtin, 0, bi_report},
    {"load", FunctionKind::Builtin, 1, bi_load, 0, "(load <filename>)\n"},
};

}  // namespace lisp
