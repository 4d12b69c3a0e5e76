// Every panel and window command through its main path and its usage
// message, one row each, on a running session over a small tree:
//
//   tree/  alpha/ (empty)  beta/ (empty)  a.txt (10 bytes)  b.c (2000 bytes)
//          c.txt (read-only)  .hidden (hidden by hidden-file-p)
//
// The left panel shows tree ("..", alpha, beta, a.txt, b.c, c.txt; the
// cursor starts on alpha), the right panel tree/alpha. $ROOT stands for the
// tree's path and $BASE for its parent in the expected texts.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/session_fixture.h"

namespace {

// One program with its expected outcome. A row that expects silence must give "" for messages:
// expand() turns the pointers into std::string, which must not be built from null.
struct Case {
    const char* lisp;
    const char* value;     // in Lisp notation
    const char* messages;  // everything the channel received
};

// GoogleTest prints the parameter of a failed case through this operator; without it the report
// would show the raw bytes of the struct instead of the Lisp text.
std::ostream& operator<<(std::ostream& out, const Case& c) { return out << c.lisp; }

// Every row starts from a fresh tree and session, so marks, windows and new directories do not
// carry over to the next. The expected value is that of the last form; rows that need several
// values collect them with list. Panel indexes start at 0 with "..", so a.txt is 3, c.txt is 5 and
// 6 is past the end. Attributes are DOS bits: 16 is a directory, and c.txt has 32 + 1 = 33,
// archive and read-only. New windows take the lowest free number from 4 on, so a deleted 4 is
// given out again.
const Case kCases[] = {
    // Moving and switching.
    {"(get-active-window)", "0", ""},
    {"(list (other-window) (get-active-window) (get-this-path) (get-that-path))", "(nil 1 \"$ROOT/alpha\" \"$ROOT\")", ""},
    {"(list (next-line) (get-name-on-cursor))", "(nil \"$ROOT/beta\")", ""},
    {"(next-line) (previous-line) (previous-line) (get-name-on-cursor)", "\"$ROOT/..\"", ""},
    {"(list (end-of-buffer) (get-name-on-cursor))", "(nil \"$ROOT/c.txt\")", ""},
    {"(end-of-buffer) (list (beginning-of-buffer) (get-name-on-cursor))", "(nil \"$ROOT/..\")", ""},
    {"(list (scroll-up) (get-name-on-cursor))", "(nil \"$ROOT/c.txt\")", ""},
    {"(end-of-buffer) (list (scroll-down) (get-name-on-cursor))", "(nil \"$ROOT/..\")", ""},
    {"(list (set-cursor \"B.C\") (get-name-on-cursor))", "(1 \"$ROOT/b.c\")", ""},
    {"(list (set-cursor 3) (set-cursor 99) (get-name-on-cursor))", "(1 1 \"$ROOT/a.txt\")", ""},
    {"(set-cursor '(1))", "nil", "(set-cursor basename-or-index)\n"},

    // Marks.
    {"(list (select) (get-number-of-selected))", "(1 1)", ""},
    {"(list (select 3) (select 5) (select 9999) (get-selected-list))",
     "(1 1 nil (\"$ROOT/a.txt\" \"$ROOT/c.txt\"))", ""},
    {"(get-selected-list)", "nil", ""},
    {"(select \"x\")", "nil", "(select [<int>])\n"},
    {"(select 1 2)", "nil", "(select [<int>])\n"},
    {"(select 3) (select 4) (list (clear-select) (get-number-of-selected))", "(nil 0)", ""},

    // Sorting, reading, painting.
    {"(list (sort ST_EXTENSION) (get-all-file-list))", "(nil (\"..\" \"alpha\" \"beta\" \"b.c\" \"a.txt\" \"c.txt\"))", ""},
    {"(sort \"x\")", "nil", "Directory::sort() : invalid sort type.\n"},
    {"(mkdir \"zz\") (list (reload 1) (get-number-of-files) (reload) (get-number-of-files))", "(nil 6 nil 7)", ""},
    {"(other-window) (mkdir \"../zz\") (reload 0) (other-window) (get-number-of-files)", "7", ""},
    {"(reload 1 2)", "nil", "(reload [n])\n"},
    {"(list (redraw) (redraw 0) (redraw 1))", "(nil nil nil)", ""},
    {"(redraw 0 1)", "nil", "(redraw [n])\n"},
    {"(list (toggle-display-all-flag) (get-number-of-files) (reload) (get-number-of-files))", "(nil 6 nil 7)", ""},

    // Directories.
    {"(list (get-this-path) (get-that-path))", "(\"$ROOT\" \"$ROOT/alpha\")", ""},
    {"(list (go (concat (get-this-path) \"/beta\")) (get-this-path) (get-number-of-files))",
     "(nil \"$ROOT/beta\" 1)", ""},
    {"(go 5)", "nil", "(go <directory>)\n"},
    {"(list (getcwd1 \"c\") (getcwd1 3) (getcwd1 67) (getcwd1 nil))", "(\"C:$ROOT\" \"C:$ROOT\" \"C:$ROOT\" nil)", ""},
    {"(list (getcwd1 0) (getcwd1 27) (getcwd1 '(c)))", "(nil nil nil)",
     "(getcwd1 <drive>) invalid parameter.\n(getcwd1 <drive>) invalid parameter.\n"
     "(getcwd1 <drive>) invalid parameter.\n"},
    {"(in-archive-p)", "nil", ""},

    // Names.
    {"(list (get-name-on-cursor) (get-v-name-on-cursor))", "(\"$ROOT/alpha\" \"$ROOT/alpha\")", ""},
    {"(beginning-of-buffer) (list (get-name-on-cursor) (get-v-name-on-cursor))", "(\"$ROOT/..\" \"$BASE\")", ""},
    {"(list (directoryp-on-cursor) (stringp (directoryp-on-cursor)))", "(\"t\" 1)", ""},
    {"(end-of-buffer) (directoryp-on-cursor)", "nil", ""},
    {"(get-all-file-list)", "(\"..\" \"alpha\" \"beta\" \"a.txt\" \"b.c\" \"c.txt\")", ""},
    {"(get-number-of-files)", "6", ""},
    {"(list (get-nth-file-name 3) (get-nth-file-name -1) (get-nth-file-name 6))", "(\"$ROOT/a.txt\" nil nil)", ""},
    {"(get-nth-file-name \"3\")", "nil", "(get-nth-file-name <n>)\n"},
    {"(list (get-nth-file-name-attribute 1) (get-nth-file-name-attribute 5) (get-nth-file-name-attribute 6))",
     "((\"$ROOT/alpha\" 16) (\"$ROOT/c.txt\" 33) nil)", ""},
    {"(get-nth-file-name-attribute nil)", "nil", "(get-nth-file-name-attribute <n>)\n"},

    // string-match: anchored, by bytes, double-byte characters whole.
    {"(string-match \"a*b\" \"aaabc\")", "4", ""},
    {"(string-match \"b\" \"ab\")", "nil", ""},
    {"(string-match \"a*\" \"bbb\")", "nil", ""},
    {"(string-match \"\\\\(ab\\\\|cd\\\\)+\" \"cdabx\")", "4", ""},
    {"(string-match \"[a\" \"a\")", "nil", "string-match: illegal regex.\n"},
    {"(string-match 'a \"a\")", "nil", "(string-match <pattern-string> <string>)\n"},
    {"(string-match \"a\" nil)", "nil", "(string-match <pattern-string> <string>)\n"},
    {"(string-match \"表\" \"表示\")", "2", ""},      // second byte 0x5C
    {"(string-match \"ゼロ\" \"ゼロ!\")", "4", ""},   // second byte 0x5B
    {"(string-match \"..x\" \"表x\")", "3", ""},     // one double-byte character is two bytes

    // Window commands.
    {"(get-screen-size)", "(80 . 25)", ""},
    {"(list (calc-screen-size) (get-screen-size))", "(nil (100 . 30))", ""},
    {"(list (new-window 10 5 20 4 7) (new-window 0 0 5 5 7))", "(4 5)", ""},
    {"(list (new-window 1 1 5 5 7) (delete-window 4) (delete-window 4) (new-window 1 1 5 5 7))", "(4 nil nil 4)", ""},
    {"(list (delete-window 2) (delete-window 20) (delete-window -1))", "(nil nil nil)",
     "delete-window: invalid window.  2\ndelete-window: invalid window.  20\ndelete-window: invalid window.  -1\n"},
    {"(list (window-print 3 nil nil \"abc\" 12) (window-print 19 0 0 \"x\") (window-print 99 0 0 \"x\"))",
     "(\"abc12\" nil nil)", ""},
    {"(window-print 5 0 0)", "nil", "(window-print <w> <x> <y> <string> ...)\n"},
    {"(list (window-clear 2) (window-redraw 2) (window-set-attribute 2 30) (window-wrap 2 0) (window-clear 99))",
     "(nil nil nil nil nil)", ""},
    {"(read-line 3 0 0)", "nil", "(read-line w x y dx [str cursor attr])\n"},
    {"(read-line 3 0 0 10 \"a\" 0 7 1)", "nil", "(read-line w x y dx [str cursor attr])\n"},
    {"(read-line 19 0 0 10)", "nil", ""},
    {"(message \"100%\" 12)", "\"100%12\"", "100%12"},
    {"(message)", "\"\"", ""},
};

// TEST_P needs both a test fixture and a parameter source. SessionTest is already a fixture, so
// WithParamInterface adds GetParam() without a second Test base.
class CommandTable : public testsupport::SessionTest, public ::testing::WithParamInterface<Case> {};

// Replaces each occurrence of from in its own copy of the text. from must not be empty, as find
// would then match at every position and the loop would not end.
std::string substitute(std::string text, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text, so a path that itself contains the marker is
    // not expanded again. With "/tmp/t" for $ROOT, "$ROOT/alpha" becomes "/tmp/t/alpha" and the
    // next search starts at 6.
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

TEST_P(CommandTable, ValueAndMessages) {
    // Built inside the test body, so the rows that call mkdir change only their own tree.
    testsupport::SessionTree tree({"alpha/", "beta/", "a.txt:10", "b.c:2000", "c.txt!", ".hidden"});
    // Differs from the 80 by 25 the session begins with; otherwise the calc-screen-size row could
    // not tell a new measurement from the old size.
    backend.set_display_size({100, 30});
    eval(kQuietHooks);
    // Defined before start so that it already applies when the panels are first read. The counts
    // depend on it: 6 entries without .hidden, and 7 once the display-all flag is toggled and the
    // panel reloaded.
    eval("(defun hidden-file-p (name attribute) (!= 0 (logand attribute A_HIDDEN)))");
    start(tree.root(), tree.at("alpha"));
    // ASSERT ends the case here, because a message from the start would otherwise be blamed on the
    // row's own program.
    ASSERT_EQ(messages(), "");

    const Case& c = GetParam();
    // The program is run as written, without $ROOT or $BASE being replaced. Rows that need a path
    // build it in Lisp, for example with (concat (get-this-path) "/beta"). It must run before
    // messages() is read below.
    std::string value = run(c.lisp);
    auto expand = [&](const char* text) {
        return substitute(substitute(text, "$ROOT", tree.root()), "$BASE", tree.base());
    };
    // Both checks are EXPECT, so a wrong value does not hide a wrong message.
    EXPECT_EQ(value, expand(c.value));
    EXPECT_EQ(messages(), expand(c.messages));
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandTable, ::testing::ValuesIn(kCases));

}  // namespace
