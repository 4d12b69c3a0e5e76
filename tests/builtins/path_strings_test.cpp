/*
 * Checks the Lisp functions that split, join and normalize path strings without touching the file
 * system. Each table row is run as a separate test that compares the printed value and the
 * messages. The rows are mostly raw strings, so "\\" in a program is one backslash to Lisp, and
 * printed values show it single.
 */
#include "tests/builtins/pure_case.h"

namespace {

using puretest::Case;

class PathStringTest : public puretest::CaseTest {};
TEST_P(PathStringTest, ValueAndMessages) { check(); }

// The last name starts behind the last "/", "\" or ":", and the two functions cut at the same
// place: "a/b/c.txt" gives "a/b/" and "c.txt". In code page 932 the second byte of ソ equals a
// backslash, so the scan has to go by characters.
const Case kNames[] = {
    {R"((basename "a/b/c.txt"))", R"("c.txt")"},
    {R"((basename "c:foo"))", R"("foo")"},
    {R"((basename "a\\b"))", R"("b")"},
    {R"((basename "abc"))", R"("abc")"},
    {R"((basename "dir/"))", R"("")"},
    {R"((basename "x/ソ"))", R"("ソ")"},  // the second byte of ソ is no separator
    {R"((delete-last-name "a/b/c.txt"))", R"("a/b/")"},
    {R"((delete-last-name "c:foo"))", R"("c:")"},
    {R"((delete-last-name "abc"))", R"("")"},
    {R"((delete-last-name "ソ"))", R"("")"},
};
INSTANTIATE_TEST_SUITE_P(Names, PathStringTest, ::testing::ValuesIn(kNames));

// delete-last-sep shortens only texts of more than three bytes, which keeps a root such as "c:/"
// whole: "ab/" stays, "a/b/" becomes "a/b". add-last-sep accepts either separator as already
// present.
const Case kSeparators[] = {
    {R"((delete-last-sep "a/b/"))", R"("a/b")"},
    {R"((delete-last-sep "c:/"))", R"("c:/")"},
    {R"((delete-last-sep "/"))", R"("/")"},
    {R"((delete-last-sep "ab/"))", R"("ab/")"},  // three bytes stay
    {R"((delete-last-sep "abcd\\"))", R"("abcd")"},
    {R"((delete-last-sep "abcd//"))", R"("abcd/")"},  // one separator only
    {R"((delete-last-sep ""))", R"("")"},
    {R"((delete-last-sep "dir/ソ"))", R"("dir/ソ")"},
    {R"((add-last-sep "a/b"))", R"("a/b/")"},
    {R"((add-last-sep "a/b\\"))", R"("a/b\")"},
    {R"((add-last-sep ""))", R"("/")"},
    {R"((add-last-sep "dir/ソ"))", R"("dir/ソ/")"},
    {"(length (add-last-sep (string-fill 97 300)))", "301"},  // no cut at the path buffer size
    {R"((toslash "a\\b\\c"))", R"("a/b/c")"},
    {R"((toslash "ソ\\x"))", R"("ソ/x")"},
    {R"((tobslash "a/b"))", R"("a\b")"},
    {R"((setq p "a\\b") (toslash p) p)", R"("a\b")"},  // the argument is not changed
};
INSTANTIATE_TEST_SUITE_P(Separators, PathStringTest, ::testing::ValuesIn(kSeparators));

// Separators become single slashes, and ".." removes the name before it: "a/b/../../c" shrinks to
// "a/../c" and then to "c". At a root there is nothing to remove and ".." vanishes; at the start
// of a relative path it is kept, as is a leading "./". A name such as "..x" is ordinary.
const Case kOmitPeriod[] = {
    {R"((omit-period "c:\\a\\.\\b"))", R"("c:/a/b")"},
    {R"((omit-period "a//b"))", R"("a/b")"},
    {R"((omit-period "a/b/../c"))", R"("a/c")"},
    {R"((omit-period "c:/a/b/../c"))", R"("c:/a/c")"},
    {R"((omit-period "c:/a/.."))", R"("c:/")"},
    {R"((omit-period "c:/."))", R"("c:/")"},
    {R"((omit-period "c:/a/."))", R"("c:/a")"},
    {R"((omit-period "c://a//b"))", R"("c:/a/b")"},
    {R"((omit-period "a/."))", R"("a")"},
    {R"((omit-period "a/..x/b"))", R"("a/..x/b")"},
    {R"((omit-period "a\\..x\\b"))", R"("a/..x/b")"},
    {R"((omit-period "./a"))", R"("./a")"},
    {R"((omit-period "a/b/"))", R"("a/b/")"},  // a trailing separator stays
    // parent references with nothing before them
    {R"((omit-period "/.."))", R"("/")"},
    {R"((omit-period "/../a"))", R"("/a")"},
    {R"((omit-period "c:/../a"))", R"("c:/a")"},
    {R"((omit-period "a/../b"))", R"("b")"},
    {R"((omit-period "../a"))", R"("../a")"},
    {R"((omit-period "../../a"))", R"("../../a")"},
    {R"((omit-period "a/b/../../c"))", R"("c")"},
    {R"((omit-period "/ソ/../x"))", R"("/x")"},
};
INSTANTIATE_TEST_SUITE_P(OmitPeriod, PathStringTest, ::testing::ValuesIn(kOmitPeriod));

// An argument of the wrong type comes back unchanged along with the message. A wrong number of
// arguments yields nil and the interpreter's general message instead.
const Case kNotStrings[] = {
    {"(basename 5)", "5", "basename: 引き数は文字列1つなの\n"},
    {"(delete-last-name nil)", "nil", "delete-last-name: 引き数は文字列1つなの\n"},
    {"(delete-last-sep 'a)", "a", "delete-last-sep: 引き数は文字列1つなの\n"},
    {"(add-last-sep '(1))", "(1)", "add-last-sep: 引き数は文字列1つなの\n"},
    {"(toslash 7)", "7", "toslash: 引き数は文字列1つなの\n"},
    {"(tobslash nil)", "nil", "tobslash: 引き数は文字列1つなの\n"},
    {"(omit-period 5)", "5", "omit-period: 引き数は文字列1つなの\n"},
    {"(basename \"a\" \"b\")", "nil", "lisp: Unmatch number of parameters (basename ...)\n"},
};
INSTANTIATE_TEST_SUITE_P(NotStrings, PathStringTest, ::testing::ValuesIn(kNotStrings));

}  // namespace
