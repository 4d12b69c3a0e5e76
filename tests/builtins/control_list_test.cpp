/*
 * Pins down how the Lisp interpreter evaluates control forms, list functions and the car/cdr
 * family, then checks that append and reverse return copies. The first part is table-driven: a row
 * holds source text, the printed value and, where one is expected, the message text, and check()
 * from the shared base class handles it. The second part works on raw cells, since printed output
 * looks the same whether a cell was copied or shared; it collects the cells reachable from result
 * and argument and looks for common ones.
 */
#include <set>
#include <vector>

#include "tests/builtins/pure_case.h"

namespace {

using puretest::Case;

class ControlTest : public puretest::CaseTest {};
TEST_P(ControlTest, ValueAndMessages) { check(); }

// The spelling condision is part of the expected message; changing it here alone would make the
// three usage rows fail.
constexpr const char* kIfUsage = "(if condision-exp then-exp)\n(if condision-exp then-exp else-exp)\n";

// A row may hold several forms, and the value belongs to the last. Rows ending in a bare variable
// use this to show that an operand was skipped: (and 1 nil (setq z 2)) z expects the
// undefined-variable message, which could not appear if the setq had run. It also needs z unbound
// at the start, so bindings from other rows must not leak in.
const Case kControl[] = {
    {"(if 0 'a 'b)", "a"},  // 0 is true
    {"(if \"\" 'a 'b)", "a"},
    {"(if nil 'a)", "nil"},
    {"(if nil 'a 'b)", "b"},
    {"(if)", "nil", kIfUsage},
    {"(if 1 2 3 4)", "nil", kIfUsage},
    {"(if 1)", "nil", kIfUsage},
    {"(cond ((= 1 2) 'x) (t 'y))", "y"},
    {"(cond (t))", "nil"},  // a chosen clause without forms yields nil, not the test
    {"(cond (5))", "nil"},
    {"(cond)", "nil"},
    {"(cond (nil 1) (t 2 3))", "3"},
    {"(cond (nil (setq x 1)) (t 2)) x", "nil", "lisp:: Undefined variable: x\n"},
    {"(while nil (setq y 1)) y", "nil", "lisp:: Undefined variable: y\n"},
    {"(while nil)", "nil", "(while condition-exp ...)\n"},
    {"(setq i 0 n 0) (while (< i 5) (setq i (1+ i)) (setq n (+ n i))) n", "15"},
    {"(setq i 0) (while (< i 3) (setq i (1+ i)))", "nil"},
    {"(progn 1 2 3)", "3"},
    {"(progn)", "nil"},
    {"(and)", "nil", "(and exp0 exp1 ...)\n"},
    {"(&&)", "nil", "(and exp0 exp1 ...)\n"},
    {"(or)", "nil", "(or exp0 exp1 ...)\n"},
    {"(||)", "nil", "(or exp0 exp1 ...)\n"},
    {"(and 1 nil (setq z 2)) z", "nil", "lisp:: Undefined variable: z\n"},
    {"(and 1 2 3)", "3"},
    {"(&& 1 'b)", "b"},
    {"(or nil 5 (setq z 6))", "5"},
    {"(or nil 5 (setq z 6)) z", "nil", "lisp:: Undefined variable: z\n"},
    {"(|| nil nil)", "nil"},
    {"(quote (a b))", "(a b)"},
    {"(setq e '(quote x)) (eq (eval e) 'x)", "1"},
    {"(eval '(+ 1 2))", "3"},
    {"(not nil)", "1"},
    {"(not 0)", "nil"},
};
INSTANTIATE_TEST_SUITE_P(Control, ControlTest, ::testing::ValuesIn(kControl));

class ListTest : public puretest::CaseTest {};
TEST_P(ListTest, ValueAndMessages) { check(); }

constexpr const char* kAppendUsage = "(append <dest-list> <list> ...)\n";
constexpr const char* kAppendListUsage = "(append <dest-list> <list> <list> ...)\n";

// nthcdr drops one cell more than its index, so 0 on (a b c) gives (b c). The length of あい is 4,
// neither 2 characters nor 6 UTF-8 bytes, so the count is taken on the interpreter's own text
// encoding. For append, nil as the first argument gives nil without a message, while nil as a
// later one gives the usage text.
const Case kLists[] = {
    {"(nth 0 '(a b))", "a"},
    {"(nth 1 '(a b))", "b"},
    {"(nth 2 '(a b))", "nil"},
    {"(nth -1 '(a b))", "nil"},
    {"(nth nil '(a b))", "a"},
    {"(nth 0 nil)", "nil"},
    {"(nthcdr 0 '(a b c))", "(b c)"},
    {"(nthcdr 1 '(a b c))", "(c)"},
    {"(nthcdr 2 '(a b c))", "nil"},
    {"(nthcdr 5 '(a b c))", "nil"},
    {"(last '(1 2 3))", "(3)"},
    {"(last nil)", "nil"},
    {"(length \"あい\")", "4"},
    {"(length '(1 2))", "2"},
    {"(length 7)", "0"},
    {"(length nil)", "0"},
    {"(length 'abc)", "0"},
    {"(list)", "nil", "list: 1つ以上の引き数が必要です\n"},
    {"(list 1 2)", "(1 2)"},
    {"(cons 1 2)", "(1 . 2)"},
    {"(cons 1 nil)", "(1)"},
    {"(setq a '(1) b '(2) c '(3)) (list (append a b c) a b c)", "((1 2 3) (1) (2) (3))"},
    {"(append nil '(1))", "nil"},
    {"(append '(1) nil)", "nil", kAppendListUsage},
    {"(append '(1) '(2) 3)", "nil", kAppendListUsage},
    {"(append '(1))", "nil", kAppendUsage},
    {"(append)", "nil", kAppendUsage},
    {"(reverse '(1 (2 3)))", "((2 3) 1)"},
    {"(reverse nil)", "nil"},
    {"(reverse \"ab\")", "\"ab\""},
    {"(setq l '(1 2 3)) (reverse l) l", "(1 2 3)"},
};
INSTANTIATE_TEST_SUITE_P(Lists, ListTest, ::testing::ValuesIn(kLists));

// Runs through ListTest too; the prefix Access below keeps the test names apart. (cadr '(1 . 2))
// takes the cdr, 2, and the car of a non-list is nil.
const Case kAccess[] = {
    {"(car '(1 2))", "1"},
    {"(cdr '(1 2))", "(2)"},
    {"(car \"abc\")", "nil"},
    {"(cdr 5)", "nil"},
    {"(list (first '(1 2 3)) (rest '(1 2 3)))", "(1 (2 3))"},
    {"(list (second '(1 2 3)) (third '(1 2 3)) (fourth '(1 2 3)))", "(2 3 nil)"},
    {"(list (cadr '(1 2)) (cddr '(1 2 3)) (caar '((a) b)) (cdar '((a b))))", "(2 (3) a (b))"},
    {"(list (caddr '(1 2 3)) (cdddr '(1 2 3 4)) (cadddr '(1 2 3 4)) (cddddr '(1 2 3 4 5)))", "(3 (4) 4 (5))"},
    {"(list (caaar '(((x)))) (caadr '(1 (y))) (cadar '((1 z))) (cdadr '(1 (2 w))))", "(x y z (w))"},
    {"(list (caaaar '((((v))))) (cdaaar '((((1 v))))) (caaddr '(1 2 (u))))", "(v (v) u)"},
    {"(cadr '(1 . 2))", "nil"},
    {"(list (fifth '(1 2 3 4 5 6)) (sixth '(1 2 3 4 5 6)) (seventh '(1 2 3 4 5 6)))", "(5 6 nil)"},
    {"(list (eighth '(1 2 3 4 5 6 7 8 9 10)) (ninth '(1 2 3 4 5 6 7 8 9 10)) (tenth '(1 2 3 4 5 6 7 8 9 10)))",
     "(8 9 10)"},
    {"(car 1 2)", "nil", "lisp: Unmatch number of parameters (car ...)\n"},
};
INSTANTIATE_TEST_SUITE_P(Access, ListTest, ::testing::ValuesIn(kAccess));

// Every cell reachable from x.
std::set<const lisp::Cell*> cells_of(const lisp::Cell* x) {
    std::set<const lisp::Cell*> seen;
    std::vector<const lisp::Cell*> work{x};
    while (!work.empty()) {
        const lisp::Cell* c = work.back();
        work.pop_back();
        // A failed insert means the cell was visited before; skipping it lets the walk end on
        // circular lists. Null pointers are dropped here as well, so the pushes below need no
        // test.
        if (!c || !seen.insert(c).second) continue;
        if (lisp::is_cons(c)) {
            work.push_back(c->car);
            work.push_back(c->cdr);
        }
    }
    return seen;
}

// Atoms count as well: a string or symbol cell found on both sides is sharing, even when the list
// cells around it are new.
bool shares_a_cell(const lisp::Cell* result, const lisp::Cell* argument) {
    std::set<const lisp::Cell*> mine = cells_of(argument);
    for (const lisp::Cell* c : cells_of(result))
        if (mine.count(c) && !(lisp::is_integer(c) && c->mark == 1)) return true;  // shared small integers are fine
    return false;
}

class CopyingTest : public testsupport::LispTest {};

TEST_F(CopyingTest, AppendSharesNoCellWithItsArguments) {
    eval("(setq a '((x \"s\") 300) b '((y)) c '(z))");
    lisp::Cell* result = eval("(append a b c)");
    EXPECT_EQ(testsupport::show(result), "((x \"s\") 300 (y) z)");
    for (const char* name : {"a", "b", "c"}) EXPECT_FALSE(shares_a_cell(result, eval(name))) << name;
    // An append that linked b onto the end of a would show up here as a longer a.
    EXPECT_EQ(run("(list a b c)"), "(((x \"s\") 300) ((y)) (z))");
}

TEST_F(CopyingTest, ReverseCopiesItsElements) {
    eval("(setq l '((1 2) \"t\" 400))");
    lisp::Cell* result = eval("(reverse l)");
    EXPECT_EQ(testsupport::show(result), "(400 \"t\" (1 2))");
    EXPECT_FALSE(shares_a_cell(result, eval("l")));
}

}  // namespace
