// The interpreter: the cell pool, the two tables and the reader state.
// Built-ins are handed the interpreter they run in, and reach the program
// around it through its host.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "lisp/argument_frame.h"
#include "lisp/cell.h"
#include "lisp/function_table.h"
#include "lisp/interrupt.h"
#include "lisp/pool.h"
#include "lisp/symbol.h"
#include "lisp/limalloc.h"
#include "lisp/text_trace.h"
#include "lisp/variable_table.h"

namespace lisp {

// Process-wide limits on native recursion.
constexpr int kMaxEvalDepth = 4000;
constexpr int kMaxReadDepth = 4000;
// Native stack an evaluation may use below its outermost frame. The main
// thread's stack is 8 MB unless the user lowered it; 4000 levels take far
// less than this in an ordinary build.
constexpr long kMaxEvalStackBytes = 3L * 1024 * 1024;


class Tokenizer;

// Native owners of Lisp values (the key map) mark them for the collector.
class RootSource {
public:
    virtual ~RootSource() = default;
    virtual void mark_roots() = 0;  // calls mark_tree(cell, 1) on each root
};

// The program an interpreter runs in, as its built-ins see it: the program
// derives its own state from this and sets the interpreter's host; the
// interpreter itself never looks inside.
class Host {
protected:
    Host() = default;
    ~Host() = default;
};

class LispInterpreter {
public:
    // capacity: cells of the pool's first chunk; registry: every built-in
    // the interpreter knows (the program composes it; see core_builtins).
    LispInterpreter(int capacity, std::span<const BuiltinEntry> registry);
    ~LispInterpreter();
    LispInterpreter(const LispInterpreter&) = delete;
    LispInterpreter& operator=(const LispInterpreter&) = delete;

    bool ready() const { return ready_; }

    ChipAlloc& pool() { return *pool_; }
    SymbolTable& symbols() { return *symbols_; }
    LimallocRegistry& texts() { return *texts_; }
    VariableTable& variables() { return *variables_; }
    FunctionTable& functions() { return *functions_; }

    void add_root_source(RootSource* source) { root_sources_.push_back(source); }
    void remove_root_source(RootSource* source);
    const std::vector<RootSource*>& root_sources() const { return root_sources_; }

    // The argument frames of the native calls into Lisp, one per level of
    // such calls in progress (see argument_frame.h).
    std::vector<std::unique_ptr<ArgumentFrame>> argument_frames;
    int native_calls = 0;

    // The usage text of the built-in that runs, for argcheck (nullptr
    // outside one, or for a row without).
    const char* running_usage = nullptr;

    Cell* current_expression = nullptr;  // the top-level form a load evaluates (a root)
    Tokenizer* current_tokenizer = nullptr;
    bool parse_error = false;

    int depth = 0;       // binding constructs active (user calls, let, let*, prog)
    // Where the built-ins a hook call hands its text to are noted, during
    // such a call (nullptr otherwise); not owned.
    TextTrace* text_trace = nullptr;
    int eval_depth = 0;  // native nesting of eval, bounded
    int read_depth = 0;  // native nesting of the reader, bounded
    // Set when an evaluation must unwind (nesting limit, interrupt): every
    // eval yields nil until the outermost evaluation has returned.
    bool unwinding = false;
    // The lowest native stack address an evaluation may reach: the
    // outermost evaluation's frame less eval_stack_limit. Nesting is also
    // bounded by the native stack it uses, since frames differ in size
    // between builds (the sanitizers make them several times larger).
    std::uintptr_t eval_stack_floor = 0;
    // The native stack an evaluation may take: kMaxEvalStackBytes, or half
    // the stack the process has when the user set a smaller one.
    long eval_stack_limit = kMaxEvalStackBytes;

    // The program this interpreter runs in (nullptr: none); not owned.
    Host* host = nullptr;

    // Asked now and then whether to stop (nullptr: never); not owned.
    InterruptSource* interrupt_source = nullptr;
    // Set while the screen shows messages between commands: a collection
    // then says nothing unless it took long, so that its note does not
    // push away what the command said.
    bool quiet_collections = false;
    int steps_until_interrupt_check = kStepsBetweenInterruptChecks;

private:
    // The symbols outlive the tables, whose bindings and entries they point at.
    std::unique_ptr<SymbolTable> symbols_;
    std::unique_ptr<LimallocRegistry> texts_;
    std::unique_ptr<ChipAlloc> pool_;
    std::unique_ptr<VariableTable> variables_;
    std::unique_ptr<FunctionTable> functions_;
    std::vector<RootSource*> root_sources_;
    bool ready_ = false;
};

// Loads a Lisp file: 0 on success, -1 when it cannot be read or holds a
// syntax error (the expressions before the error stay evaluated).
int load_file(LispInterpreter& interpreter, const std::string& path);

// Reads and evaluates every expression of an internal text, as a load does,
// stopping at a syntax error; the value of the last one.
Cell* eval_text(LispInterpreter& interpreter, const char* text);

extern const BuiltinEntry kInterpreterBuiltins[2];

// The families of built-ins the interpreter itself defines (evaluation,
// binding, reading, loading, printing), for a registry to include.
std::span<const std::span<const BuiltinEntry>> core_builtins();

// Native access to Lisp state, by a static name (a literal).
Cell* get_variable(LispInterpreter& interpreter, const char* name);
bool function_exists(LispInterpreter& interpreter, const char* name);

}  // namespace lisp
