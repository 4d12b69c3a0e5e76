/*
 * Checks when the garbage collector runs, which cells it keeps, and how the cell pool and the text
 * registry count what they hold. The tests make cells that nothing refers to, then call
 * check_garbage or collect_garbage themselves and look at the survivors. A request and its
 * collection are separate steps: collect_pending is set first, and a later check does the work.
 * Any cell that must outlive a collection has to be reachable from a variable, a function or a
 * registered root source.
 */
#include <gtest/gtest.h>

#include "lisp/collector.h"
#include "lisp/limalloc.h"
#include "lisp/evaluator.h"
#include "lisp/pool.h"
#include "lisp/reader.h"
#include "tests/support/lisp_fixture.h"

namespace {

using lisp::Cell;
using testsupport::LispTest;

class CollectorTest : public LispTest {
protected:
    lisp::ChipAlloc& pool() { return interpreter->pool(); }
    // Takes raw cells until chunk 0 holds `used` cells.
    void fill_first_chunk_to(int used) {
        while (pool().chunks()[0]->used < used) make_unrooted_cons();
    }
    // The new cell is stored nowhere, so the next collection may free it. A failed ASSERT leaves
    // only this helper, not the test that called it.
    void make_unrooted_cons() { ASSERT_NE(lisp::make_cons(*interpreter, nullptr, nullptr), nullptr); }
};

TEST_F(CollectorTest, GcRequestRunsAtTheNextCheckNotDuringTheCommand) {
    EXPECT_EQ(run("(gc)"), "nil");
    EXPECT_EQ(messages(), "");
    EXPECT_TRUE(pool().collect_pending);
    lisp::check_garbage(*interpreter);
    EXPECT_EQ(messages(), "Garbage collecting ...done.\n");
    EXPECT_FALSE(pool().collect_pending);
}

// Ninety percent of 12000 is 10800, so 11999 sets the request. With chunk 0 full, only chunk 1
// counts, and 10 of 1000 is far below the limit.
TEST_F(CollectorTest, ThresholdIsNinetyPercentOfAChunkThatIsNotFull) {
    fill_first_chunk_to(11999);
    lisp::check_garbage(*interpreter);
    EXPECT_TRUE(pool().collect_pending) << "11999 of 12000 cells in use";

    // Cleared by hand, since the next check would otherwise carry out the request left by the
    // first half.
    pool().collect_pending = false;
    fill_first_chunk_to(12000);
    for (int i = 0; i < 10; ++i) make_unrooted_cons();
    ASSERT_EQ(pool().chunks().size(), 2u);
    EXPECT_EQ(pool().chunks()[1]->used, 10);
    lisp::check_garbage(*interpreter);
    EXPECT_FALSE(pool().collect_pending) << "a full chunk and one at 10 of 1000";
    EXPECT_EQ(pool().chunks()[1]->capacity, 1000);
}

TEST_F(CollectorTest, RootsSurviveAndEverythingElseIsFreed) {
    eval("(setq kept '(a \"b\" (3000 4000))) (defun f (x) (list x 'body))");
    long before = pool().used();
    for (int i = 0; i < 5000; ++i) make_unrooted_cons();
    eval("(list \"garbage\" 'symbol 70000)");
    lisp::collect_garbage(*interpreter);
    messages();
    // Not an exact count: cells left over from reading and evaluating the first program were in
    // use at the earlier count and may be freed as well.
    EXPECT_LE(pool().used(), before);
    EXPECT_EQ(run("kept"), "(a \"b\" (3000 4000))");
    EXPECT_EQ(run("(f 9)"), "(9 body)");
}

// The list is held by a native pointer alone, so it survives only if the collector calls
// mark_roots on the registered source.
TEST_F(CollectorTest, NativeRootSourcesAreMarked) {
    struct Holder : lisp::RootSource {
        Cell* held = nullptr;
        void mark_roots() override { lisp::mark_tree(held, 1); }
    } holder;
    interpreter->add_root_source(&holder);
    holder.held = eval("(list 'bound \"expression\")");
    for (int i = 0; i < 100; ++i) make_unrooted_cons();
    lisp::collect_garbage(*interpreter);
    EXPECT_EQ(testsupport::show(holder.held), "(bound \"expression\")");
    // The holder is a local of this test and dies before the interpreter does, so it has to be
    // taken off the list here.
    interpreter->remove_root_source(&holder);
}

// Both a and b end in the same tail, and ring is its own cdr: marking must stop at a cell already
// marked, or it would never finish.
TEST_F(CollectorTest, SharedAndCircularStructureIsMarkedOnce) {
    Cell* tail = eval("'(shared tail)");
    Cell* a = lisp::make_cons(*interpreter, lisp::make_string(*interpreter, "a"), tail);
    Cell* b = lisp::make_cons(*interpreter, lisp::make_string(*interpreter, "b"), tail);
    Cell* ring = lisp::make_cons(*interpreter, lisp::make_integer(*interpreter, 1), nullptr);
    ring->cdr = ring;  // circular
    Cell* holder = lisp::make_cons(*interpreter, a,
                                   lisp::make_cons(*interpreter, b, lisp::make_cons(*interpreter, ring, nullptr)));
    // A variable makes everything reachable from one root; a, b and ring are otherwise known only
    // to native pointers.
    interpreter->variables().add("holder", 0)->value = holder;
    lisp::collect_garbage(*interpreter);
    EXPECT_EQ(testsupport::show(a), "(\"a\" shared tail)");
    EXPECT_EQ(testsupport::show(b), "(\"b\" shared tail)");
    // Compared as a pointer, because a list without an end cannot be printed.
    EXPECT_EQ(ring->cdr, ring);
}

// 255 gives the same cell each time, already marked, while 256 and -1 give a new cell per call.
// The integer 1 is the very cell of t, so changing it in place would change t.
TEST_F(CollectorTest, SmallIntegersArePermanentAndLargerOnesAreNew) {
    EXPECT_EQ(lisp::make_integer(*interpreter, 255), lisp::make_integer(*interpreter, 255));
    EXPECT_NE(lisp::make_integer(*interpreter, 256), lisp::make_integer(*interpreter, 256));
    EXPECT_NE(lisp::make_integer(*interpreter, -1), lisp::make_integer(*interpreter, -1));
    EXPECT_EQ(lisp::make_integer(*interpreter, 255)->mark, 1);
    EXPECT_EQ(lisp::make_integer(*interpreter, 1), lisp::t_cell());
}

TEST_F(CollectorTest, ReleasingACellTwiceIsReportedAndHarmless) {
    Cell* cell = lisp::make_cons(*interpreter, nullptr, nullptr);
    long used = pool().used();
    pool().free(cell);
    testing::internal::CaptureStderr();
    pool().free(cell);
    std::string report = testing::internal::GetCapturedStderr();
    // rfind from position 0 tests for a prefix; the rest of the report is left open.
    EXPECT_EQ(report.rfind("ChipAlloc::free(): Internal error: already released ", 0), 0u) << report;
    // Only the first release lowers the count; a second decrement would make it drift from the
    // cells really in use.
    EXPECT_EQ(pool().used(), used - 1);
    Cell outside{};
    testing::internal::CaptureStderr();
    pool().free(&outside);
    report = testing::internal::GetCapturedStderr();
    EXPECT_EQ(report.rfind("ChipAlloc::free(): Internal error: incorrect parameter ", 0), 0u) << report;
}

TEST_F(CollectorTest, ReportShowsRegistryAndPoolFigures) {
    lisp::LimallocStats start = interpreter->texts().limalloc_stats();
    EXPECT_EQ(start.reserved, 1500);
    for (int i = 0; i < 1600; ++i) lisp::make_string(*interpreter, "text");
    lisp::LimallocStats grown = interpreter->texts().limalloc_stats();
    EXPECT_EQ(grown.count, start.count + 1600);
    // The reserve grows from 1500 in steps of 100, rounded up: a count of 1601 gives (101 + 99) /
    // 100 = 2 steps, so 1700.
    EXPECT_EQ(grown.reserved, 1500 + 100 * ((grown.count - 1500 + 99) / 100));
    lisp::Cell* form = lisp::read_from_string(*interpreter, "(_report)");
    // Taken after the form is read, since reading may register texts, and before it is evaluated,
    // so the figures match the ones reported.
    lisp::LimallocStats shown = interpreter->texts().limalloc_stats();
    testing::internal::CaptureStderr();
    lisp::eval(*interpreter, form);
    std::string report = testing::internal::GetCapturedStderr();  // already in the system encoding
    std::string expected_first = "シンボル 文字列など: " + std::to_string(shown.count) + "/" +
                                 std::to_string(shown.reserved) + " (使用/確保)\n";
    EXPECT_EQ(report.substr(0, expected_first.size()), expected_first);
    EXPECT_NE(report.find("Number of objects: "), std::string::npos);
    EXPECT_NE(report.find("/12000 (used/reserved)\n"), std::string::npos);
}

// g1 adds one name. The let adds a and b and drops them at its end, but its setq makes a global,
// so the total rises by two.
TEST_F(CollectorTest, LocalBindingsCountAsRegisteredNames) {
    // Forms are read first so that only the evaluation is counted.
    lisp::Cell* setq = lisp::read_from_string(*interpreter, "(setq g1 1)");
    lisp::Cell* let = lisp::read_from_string(*interpreter, "(let ((a 1) (b 2)) (setq inside 1))");
    long before = interpreter->texts().limalloc_stats().count;
    lisp::eval(*interpreter, setq);
    EXPECT_EQ(interpreter->texts().limalloc_stats().count, before + 1) << "one name copy for the new global";
    lisp::eval(*interpreter, let);
    EXPECT_EQ(interpreter->texts().limalloc_stats().count, before + 2) << "the let's names came and went, inside stays";
}

}  // namespace
