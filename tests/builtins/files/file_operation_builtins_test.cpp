// The file-operation built-ins as Lisp sees them, on the awkward fixture
// tree: arguments and usage texts, the summary list, the answers a
// question function may give, and the failure messages with their causes.
// What the operations do to trees is tested on the engine itself
// (tests/fileops).
#include "tests/builtins/files/tree_lisp_test.h"

namespace filetests {
namespace {

class FileOperationTable : public TreeCaseTest {};

TEST_P(FileOperationTable, ValueAndMessage) {
    check_case();
}

// Two files to copy twice, and a question function that counts its calls
// and gives the answer in the variable answer.
#define TWO_FILES                                                                       \
    "(defvar asked 0) (defvar answer nil)"                                              \
    "(defun ask (source target) (setq asked (+ asked 1)) answer)"                       \
    "(defvar two (list \"{T}/read-only.txt\" \"{T}/name with spaces.txt\"))"            \
    "(tree-copy two \"{T}/empty-dir\")"

const Case kCases[] = {
    // Usage.
    {"(tree-copy 5 \"x\")", "nil", "(tree-copy <sources> <destination> [ask [progress [report]]])\n"},
    {"(tree-copy '(\"a\" 5) \"x\")", "nil", "(tree-copy <sources> <destination> [ask [progress [report]]])\n"},
    {"(tree-copy '(\"a\") 5)", "nil", "(tree-copy <sources> <destination> [ask [progress [report]]])\n"},
    {"(tree-copy '(\"a\") \"x\" \"ask\")", "nil", "(tree-copy <sources> <destination> [ask [progress [report]]])\n"},
    {"(tree-move '(\"a\"))", "nil", "(tree-move <sources> <destination> [ask [progress [report]]])\n"},
    {"(tree-delete)", "nil", "(tree-delete <paths> [ask [progress [report]]])\n"},
    {"(tree-delete '(\"a\") 'f 'g 'h 'i)", "nil", "(tree-delete <paths> [ask [progress [report]]])\n"},
    {"(tree-copy '(\"a\") \"x\" nil nil 5)", "nil", "(tree-copy <sources> <destination> [ask [progress [report]]])\n"},
    {"(make-directories nil)", "nil", "(make-directories <path>)\n"},
    {"(entry-kind 5)", "nil", "(entry-kind <path>)\n"},
    {"(read-link 'x)", "nil", "(read-link <path>)\n"},
    {"(tree-copy nil \"x\")", "(0 0 0 nil nil)", ""},

    // Kinds and links, never followed.
    {"(list (entry-kind \"{T}/read-only.txt\") (entry-kind \"{T}/sub\") (entry-kind \"{T}/link-to-outside\")"
     " (entry-kind \"{T}/dangling-link\") (entry-kind \"{T}/missing\"))",
     "(file directory link link nil)", ""},
    {"(list (read-link \"{T}/link-to-outside\") (read-link \"{T}/sub\"))", "(\"{O}\" nil)", ""},

    // make-directories: the first directory made; the part that failed.
    {"(make-directories \"{T}/a/b/c\")", "\"{T}/a\"", ""},
    {"(make-directories \"{T}/sub/inner\")", "nil", "{T}/sub/inner: File exists\n"},
    {"(make-directories \"{T}/read-only.txt/x\")", "nil", "{T}/read-only.txt: Not a directory\n"},

    // The summary: done, skipped, failed, stopped, and the entries not done
    // as they were given; each failure names its entry and its cause.
    {"(tree-copy (list \"{T}/missing\" \"{T}/.hidden\" \"{T}/link-to-outside\") \"{T}/empty-dir\")",
     "(2 0 1 nil (\"{T}/missing\"))", "cannot copy {T}/missing: No such file or directory\n"},
    {"(progn (tree-copy \"{T}/link-to-outside\" \"{T}/empty-dir\") (entry-kind \"{T}/empty-dir/link-to-outside\"))",
     "link", ""},
    {"(tree-copy \"{T}/sub\" \"{T}/sub/inner\")", "(0 0 1 nil (\"{T}/sub\"))",
     "cannot copy {T}/sub: cannot put a directory into itself\n"},
    {"(tree-copy (list \"{T}/.hidden\" \"{T}/sub\") \"{T}/read-only.txt\")",
     "(0 0 2 nil (\"{T}/.hidden\" \"{T}/sub\"))", "cannot copy {T}/read-only.txt: the destination is not a directory\n"},

    // Answers: a conflict without a question function is skipped; t and
    // yes replace, all and none answer the rest too, stop ends, anything
    // else counts as no.
    {TWO_FILES "(list (tree-copy two \"{T}/empty-dir\") asked)", "((0 2 0 nil (\"{T}/read-only.txt\" \"{T}/name with spaces.txt\")) 0)", ""},
    {TWO_FILES "(setq answer t) (list (tree-copy two \"{T}/empty-dir\" 'ask) asked)", "((2 0 0 nil nil) 2)", ""},
    {TWO_FILES "(setq answer 'yes) (list (tree-copy two \"{T}/empty-dir\" 'ask) asked)", "((2 0 0 nil nil) 2)", ""},
    {TWO_FILES "(setq answer 'all) (list (tree-copy two \"{T}/empty-dir\" 'ask) asked)", "((2 0 0 nil nil) 1)", ""},
    {TWO_FILES "(setq answer 'none) (list (car (tree-copy two \"{T}/empty-dir\" 'ask)) asked)", "(0 1)", ""},
    {TWO_FILES "(setq answer 'stop) (list (tree-copy two \"{T}/empty-dir\" 'ask) asked)",
     "((0 2 0 1 (\"{T}/read-only.txt\" \"{T}/name with spaces.txt\")) 1)", ""},
    {TWO_FILES "(setq answer \"y\") (list (car (tree-copy two \"{T}/empty-dir\" 'ask)) asked)", "(0 2)", ""},

    // Moves: a rename; onto its own name is the same file.
    {"(list (tree-move \"{T}/old-40000.bin\" \"{T}/renamed.bin\") (nth 1 (stat \"{T}/renamed.bin\")))",
     "((1 0 0 nil nil) 40000)", ""},
    {"(tree-move \"{T}/.hidden\" \"{T}\")", "(0 0 1 nil (\"{T}/.hidden\"))",
     "cannot move {T}/.hidden: source and target are the same file\n"},

    // Delete: the question for directories only, never for a link to one;
    // what the link points to stays.
    {"(defvar seen nil) (defun ok (path) (setq seen (cons path seen)) 'yes)"
     "(list (tree-delete (list \"{T}/sub\" \"{T}/link-to-outside\") 'ok) seen (entry-kind \"{O}/kept.txt\"))",
     "((2 0 0 nil nil) (\"{T}/sub\") file)", ""},
    {"(defun no (path) 'no) (list (tree-delete \"{T}/sub\" 'no) (entry-kind \"{T}/sub\"))",
     "((0 1 0 nil (\"{T}/sub\")) directory)", ""},
    {"(tree-delete \"{T}/missing\")", "(0 0 1 nil (\"{T}/missing\"))",
     "cannot delete {T}/missing: No such file or directory\n"},
    // A report function takes the failures instead of the message area.
    {"(defvar said nil) (defun note (text) (setq said (cons text said)))"
     "(list (car (tree-delete (list \"{T}/missing\" \"{T}/gone\") nil nil 'note)) said)",
     "(0 (\"cannot delete {T}/gone: No such file or directory\" \"cannot delete {T}/missing: No such file or directory\"))", ""},
};

INSTANTIATE_TEST_SUITE_P(FileOperations, FileOperationTable, ::testing::ValuesIn(kCases));

}  // namespace
}  // namespace filetests
