/*
 * Turns cell trees into text, as Lisp notation or as a debug tree. The notation has two parallel
 * walkers, one sending each piece as a message and one appending to a string, so a change to it
 * has to be made in both. They recurse into the car and loop along the cdr. The debug tree is
 * gathered in one string before it goes to standard error. The built-ins at the end show their
 * first argument and return it.
 */
#include "lisp/printer.h"

#include <cstdint>
#include <string>

#include "lisp/interpreter.h"
#include "lisp/message.h"
#include "lisp/messages.h"

namespace lisp {

namespace {

// Expects a non-null atom: print_list_at deals with nil and conses first. Texts go through "%s",
// so a percent sign in them is not taken as a format.
void print_atom(const Cell* x) {
    switch (x->type) {
    case CellType::Error: lisp_message(1, "ERROR"); break;
    case CellType::String: lisp_message(1, "\"%s\"", x->text); break;
    case CellType::Symbol: lisp_message(1, "%s", x->text); break;
    case CellType::Integer: lisp_message(1, "%ld", static_cast<long>(x->value)); break;
    case CellType::Cons: break;
    }
}

void print_list_at(const Cell* x, int depth) {
    if (!x) {
        lisp_message(1, "nil");
        return;
    }
    if (x->type != CellType::Cons) {
        print_atom(x);
        return;
    }
    // Tested after the atom case, so an atom at the limit still prints and only a list turns into
    // "...".
    if (depth >= kMaxPrintDepth) {
        lisp_message(1, "...");
        return;
    }
    lisp_message(1, "(");
    print_list_at(x->car, depth + 1);
    // The elements of one list share a depth, so only nesting counts toward the limit, not length.
    for (x = x->cdr; is_cons(x); x = x->cdr) {
        lisp_message(1, " ");
        print_list_at(x->car, depth + 1);
    }
    // A rest that is not null is an atom in the last cdr: a cons of 1 and 2 prints as (1 . 2),
    // while a proper list ends in null and gets no dot.
    if (x) {
        lisp_message(1, " . ");
        print_list_at(x, depth + 1);
    }
    lisp_message(1, ")");
}

void append_tree_atom(std::string& out, const Cell* x) {
    switch (x->type) {
    case CellType::Error: out += "ERROR\n"; break;
    case CellType::String: out += '"', out += x->text, out += "\"\n"; break;
    case CellType::Symbol: out += x->text, out += '\n'; break;
    case CellType::Integer: out += std::to_string(x->value), out += '\n'; break;
    case CellType::Cons: break;
    }
}

void format_at(std::string& out, const Cell* x, int depth) {
    if (!x) {
        out += "nil";
        return;
    }
    switch (x->type) {
    case CellType::Error: out += "ERROR"; return;
    case CellType::String: out += '"', out += x->text, out += '"'; return;
    case CellType::Symbol: out += x->text; return;
    case CellType::Integer: out += std::to_string(x->value); return;
    case CellType::Cons: break;
    }
    if (depth >= kMaxPrintDepth) {
        out += "...";
        return;
    }
    out += '(';
    format_at(out, x->car, depth + 1);
    for (x = x->cdr; is_cons(x); x = x->cdr) {
        out += ' ';
        format_at(out, x->car, depth + 1);
    }
    if (x) {
        out += " . ";
        format_at(out, x, depth + 1);
    }
    out += ')';
}

// The cdr side continues in the loop, so long lists need no recursion.
void append_tree(std::string& out, const Cell* x, int depth) {
    for (;;) {
        if (!x) {
            out += "nil\n";
            return;
        }
        if (x->type != CellType::Cons) {
            append_tree_atom(out, x);
            return;
        }
        if (depth >= kMaxPrintDepth) {
            out += "...\n";
            return;
        }
        // At depth 0 the list (a b) gives three lines: CONS, tab, a; then one tab, CONS, tab, b;
        // then two tabs and nil.
        out += "CONS\t";
        append_tree(out, x->car, depth + 1);
        out.append(static_cast<std::size_t>(depth + 1), '\t');
        x = x->cdr;
        // Each cdr step deepens the indent and counts toward the limit, so here a long flat list
        // also ends in "...".
        ++depth;
    }
}

Cell* bi_print_list(LispInterpreter&, Cell* args, int) {
    Cell* x = car(args);
    print_list(x);
    lisp_message(1, "\n");
    return x;
}

Cell* bi_print(LispInterpreter&, Cell* args, int) {
    Cell* x = car(args);
    if (!x) {
        lisp_message(1, "%s", msg::kPrintNil.c_str());
        return nullptr;
    }
    switch (x->type) {
    case CellType::Error: lisp_message(1, "%s", msg::kPrintError.c_str()); break;
    case CellType::Cons: lisp_message(1, "%s", msg::kPrintCons.c_str()); break;
    case CellType::String: lisp_message(1, msg::kPrintString, x->text); break;
    case CellType::Symbol: lisp_message(1, msg::kPrintSymbol, x->text); break;
    case CellType::Integer:
        // The value is passed twice, signed and as its unsigned 32-bit pattern: -1 also goes in as
        // 4294967295.
        lisp_message(1, msg::kPrintInteger, x->value, static_cast<std::uint32_t>(x->value));
        break;
    default: lisp_message(1, "%s", msg::kPrintInternal.c_str()); break;
    }
    return x;
}

}  // namespace

void print_list(const Cell* x) { print_list_at(x, 0); }

std::string format_list(const Cell* x) {
    std::string out;
    format_at(out, x, 0);
    return out;
}

void print_tree(const Cell* x, int depth) {
    std::string out;
    append_tree(out, x, depth);
    write_stderr(out);
}

// The array bound is repeated in the header's declaration, so a new row changes both.
const BuiltinEntry kPrinterBuiltins[2] = {
    {"_print", FunctionKind::Builtin, 1, bi_print},
    {"_print-list", FunctionKind::Builtin, 1, bi_print_list},
};

}  // namespace lisp
