// The whole registry against the catalogue: every built-in by name, with
// its evaluate-arguments flag and its arity; beside it only the families
// added since, each named here.
#include <gtest/gtest.h>

#include <map>
#include <span>
#include <sstream>
#include <string>

#include "lisp/builtin.h"
#include "program/builtin_registry.h"

namespace {

using lisp::FunctionKind;
constexpr int kAny = lisp::kAnyArity;
constexpr bool kEvaluated = true;
// A special form receives its arguments unevaluated; the test turns this flag into
// FunctionKind::SpecialForm and its opposite into FunctionKind::Builtin.
constexpr bool kSpecial = false;

// One row describes every name in its list, so names that differ in flag or arity need separate
// rows even within one family. Only blanks separate names, which lets operators such as "||" and
// "1+" stand as they are.
struct Group {
    bool evaluated;
    int arity;
    const char* names;  // separated by blanks
};

// Rows are grouped by flag and arity under each heading, so the order carries no meaning. A name
// may stand only once in the whole table, and the test below fixes the total at 216.
const Group kCatalogue[] = {
    // Control and lists
    {kSpecial, kAny, "&& and cond if or || progn while"},
    {kSpecial, 1, "quote"},
    {kEvaluated, kAny, "append list"},
    {kEvaluated, 1,
     "car cdr first rest second third fourth fifth sixth seventh eighth ninth tenth caar cadr cdar cddr caaar "
     "caadr cadar caddr cdaar cdadr cddar cdddr caaaar caaadr caadar caaddr cadaar cadadr caddar cadddr cdaaar "
     "cdaadr cdadar cdaddr cddaar cddadr cdddar cddddr eval last length not reverse"},
    {kEvaluated, 2, "cons nth nthcdr"},
    // Arithmetic, logic and predicates
    {kEvaluated, kAny, "* + - / & logand logior | ^ logxor eor xor"},
    {kEvaluated, 1,
     "1+ 1- zerop plusp minusp evenp oddp lognot ~ atom consp integerp listp null numberp stringp symbolp"},
    {kEvaluated, 2, "= == != /= < <= =< > >= => << >>"},
    // Strings
    {kEvaluated, kAny, "concat strcat sprintf string-downcase string-upcase string-split string-tail= subseq"},
    {kEvaluated, 1, "string"},
    {kEvaluated, 2,
     "char index strchr rindex strrchr stristr strstr strcmp string< string<= string= string== string!= "
     "string/= string> string>= string-fill"},
    // Path strings
    {kEvaluated, 1, "add-last-sep basename delete-last-name delete-last-sep omit-period tobslash toslash"},
    // Files and processes
    {kSpecial, 1, "time _print-time redirect"},
    {kEvaluated, kAny, "mkdir system"},
    {kEvaluated, 0, "gc"},
    {kEvaluated, 1, "gemod getenv putenv readdir remove unlink rm-fr rmdir stat"},
    {kEvaluated, 2, "chmod copy-file copy-time rename spawn"},
    // Glob
    {kEvaluated, 2, "glob-match"},
    // Evaluator, binding forms, reader, interpreter, printer
    {kSpecial, kAny, "defun"},
    {kEvaluated, 2, "eq equal mapcar"},
    {kSpecial, kAny, "defvar let let* prog setq"},
    {kSpecial, 1, "lisp-parser"},
    {kEvaluated, 0, "_report"},
    {kEvaluated, 1, "load"},
    {kEvaluated, 1, "_print _print-list"},
    // The shell
    {kEvaluated, 0, "get-exe-path get-key get-version kill-wex"},
    {kEvaluated, 1, "set-prefix"},
    {kEvaluated, 3, "global-set-key"},
    // Panel commands
    {kEvaluated, kAny, "redraw reload select"},
    {kEvaluated, 0,
     "beginning-of-buffer clear-select directoryp-on-cursor end-of-buffer get-active-window get-all-file-list "
     "get-name-on-cursor get-number-of-files get-number-of-selected get-selected-list get-that-path "
     "get-this-path get-v-name-on-cursor in-archive-p next-line other-window previous-line scroll-down "
     "scroll-up toggle-display-all-flag"},
    {kEvaluated, 1, "get-nth-file-name get-nth-file-name-attribute getcwd1 go set-cursor sort"},
    {kEvaluated, 2, "string-match"},
    // Window commands
    {kEvaluated, kAny, "message read-line window-print"},
    {kEvaluated, 0, "calc-screen-size get-screen-size"},
    {kEvaluated, 1, "delete-window window-clear window-redraw"},
    {kEvaluated, 2, "window-set-attribute window-wrap"},
    {kEvaluated, 5, "new-window"},
};

// Built-ins beyond the catalogue, each family of its own.
const Group kAdditions[] = {
    // File facts: 64-bit sizes, dates of every year
    {kEvaluated, kAny, "date-text expand-path size+ size-text why-unreadable"},
    {kEvaluated, 1, "file-info"},
    // Output as text
    {kSpecial, 1, "output-of"},
    {kEvaluated, 1, "text-lines"},
    // Entries and orders of the active panel
    {kEvaluated, kAny, "entry-info find-name-prefix panel-totals"},
    {kEvaluated, 0, "sort-order"},
    {kEvaluated, 2, "set-sort-order"},
    // The prompt
    {kEvaluated, kAny, "prompt-line"},
    // The running screen
    {kEvaluated, 0, "relayout-screen suspend-wex"},
    // File operations
    {kEvaluated, kAny, "tree-copy tree-delete tree-move"},
    {kEvaluated, 1, "entry-kind make-directories read-link"},
    // Marks by name
    {kEvaluated, 1, "set-marks"},
};
// Counted by hand, not derived from the table: a name added to or dropped from kAdditions fails
// the test until this number is changed with it.
constexpr std::size_t kAdditionCount = 23;

// What the registry row of one name must show; the name itself is the key of the map that holds
// it.
struct Expected {
    bool evaluated;
    int arity;
};

// Flattens the groups into one map entry per name: {kEvaluated, 2, "cons nth nthcdr"} becomes
// three entries, each holding {true, 2}. The count is passed along because the array arrives as a
// bare pointer.
std::map<std::string, Expected> names_of(const Group* groups, std::size_t count) {
    std::map<std::string, Expected> names;
    for (const Group& group : std::span(groups, count)) {
        std::istringstream words(group.names);
        // Extraction skips runs of blanks and fails at the end of the text, so extra spaces never
        // produce an empty name.
        for (std::string name; words >> name;) {
            // emplace leaves an existing entry alone, so a repeated name keeps its first flag and
            // arity and is reported through the false second value.
            bool fresh = names.emplace(name, Expected{group.evaluated, group.arity}).second;
            EXPECT_TRUE(fresh) << name << " stands twice in the catalogue";
        }
    }
    return names;
}

// Compares both ways: each registry row must be expected, and each expected name must have a row.
// The tables are checked first, since a mistake in them would make the comparison meaningless.
TEST(Registry, HoldsExactlyTheCatalogueAndTheAdditions) {
    std::map<std::string, Expected> expected = names_of(kCatalogue, std::size(kCatalogue));
    // Checked before the additions are merged in, so a name put into the wrong table shows up as a
    // wrong size here.
    ASSERT_EQ(expected.size(), 216u);
    std::map<std::string, Expected> additions = names_of(kAdditions, std::size(kAdditions));
    ASSERT_EQ(additions.size(), kAdditionCount);
    // Merging also proves the two tables share no name; expected then holds 216 + 23 = 239 names.
    for (const auto& [name, row] : additions) EXPECT_TRUE(expected.emplace(name, row).second) << name << " is in the catalogue";
    std::map<std::string, int> seen;
    for (const lisp::BuiltinEntry& row : program::builtin_registry()) {
        // Counted before the lookup, so a row with an unknown name is included in the duplicate
        // check as well. A new key starts at zero.
        ++seen[row.name];
        auto found = expected.find(row.name);
        if (found == expected.end()) {
            ADD_FAILURE() << row.name << " is neither in the catalogue nor an addition";
            // found points past the end here and must not be dereferenced by the checks below.
            continue;
        }
        FunctionKind kind = found->second.evaluated ? FunctionKind::Builtin : FunctionKind::SpecialForm;
        EXPECT_EQ(row.kind, kind) << row.name;
        EXPECT_EQ(row.arity, found->second.arity) << row.name;
        EXPECT_NE(row.handler, nullptr) << row.name;
    }
    // A map keyed by name would hide a repeated row, so the counts are what reveals one: two rows
    // for "car" give a count of 2.
    for (const auto& [name, count] : seen) EXPECT_EQ(count, 1) << name << " has " << count << " rows";
    // The opposite direction: a name that no row carried was never put into seen, so its count is
    // 0.
    for (const auto& entry : expected) EXPECT_EQ(seen.count(entry.first), 1u) << entry.first << " is missing";
    // Compares the raw number of rows, 239, with the tables' totals, independently of the name
    // maps.
    EXPECT_EQ(program::builtin_registry().size(), 216u + kAdditionCount);
}

}  // namespace
