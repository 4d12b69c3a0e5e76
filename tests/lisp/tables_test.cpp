/*
 * Checks the built-in constants, the registry of built-in functions, the variable bindings and the
 * symbol cells. The first two tests walk a table and compare neighbouring rows, so a misplaced or
 * repeated name fails. The others use the fixture's interpreter, through Lisp text or straight on
 * its VariableTable, and read most results back as printed text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "lisp/builtin.h"
#include "lisp/collector.h"
#include "lisp/constants.h"
#include "program/builtin_registry.h"
#include "tests/support/lisp_fixture.h"

namespace {

using testsupport::LispTest;

TEST(ConstantTable, HoldsTheConstantsInByteOrder) {
    auto table = lisp::constant_table();
    // The count is exact: adding or removing a constant means changing this number too.
    EXPECT_EQ(table.size(), 247u);
    for (std::size_t i = 1; i < table.size(); ++i) {
        // Copied into strings because comparing the char pointers would compare addresses. The
        // strict less-than also rules out a name listed twice.
        std::string previous = table[i - 1].name;
        std::string current = table[i].name;
        EXPECT_LT(previous, current) << table[i].name;  // std::string compares bytes as unsigned
    }
}

TEST(Registry, IsInRegistryOrderWithUniqueNames) {
    auto rows = program::builtin_registry();
    for (std::size_t i = 1; i < rows.size(); ++i)
        EXPECT_TRUE(program::registry_order(rows[i - 1].name, rows[i].name)) << rows[i - 1].name << " " << rows[i].name;
    // Registry order is not plain byte order, which would put the prefix "string" first. Here
    // "string!=" comes before "string", while "string-split" comes after it.
    EXPECT_TRUE(program::registry_order("string!=", "string"));
    EXPECT_FALSE(program::registry_order("string", "string!="));
    EXPECT_TRUE(program::registry_order("string", "string-split"));
}

struct ConstantCase {
    const char* program;
    const char* value;
    friend std::ostream& operator<<(std::ostream& out, const ConstantCase& c) { return out << c.program; }
};

class ConstantsTest : public LispTest, public ::testing::WithParamInterface<ConstantCase> {};

// An undefined name would leave a message, so the empty channel shows that the constant was really
// found.
TEST_P(ConstantsTest, Evaluate) {
    EXPECT_EQ(run(GetParam().program), GetParam().value);
    EXPECT_EQ(messages(), "");
}

// FALSE is the integer 0 and not nil, so (if FALSE 1 2) takes the first branch. The last case
// shows that names differ by case: setting st_name leaves ST_NAME at 0.
INSTANTIATE_TEST_SUITE_P(
    Values, ConstantsTest,
    ::testing::Values(ConstantCase{"K_ALT_A", "286"}, ConstantCase{"K_F1", "315"}, ConstantCase{"K_UP", "328"},
                      ConstantCase{"K_CTRL_LEFT_BRAKET", "27"}, ConstantCase{"A_DIR", "16"},
                      ConstantCase{"P_UNRELATED", "262144"}, ConstantCase{"ST_LENGTH", "4"},
                      ConstantCase{"(list FALSE false nil t TRUE)", "(0 0 nil 1 1)"},
                      ConstantCase{"(if FALSE 1 2)", "1"}, ConstantCase{"(eq C_BROWN C_YELLOW)", "1"},
                      ConstantCase{"(list 真 偽 はい いいえ うん いやだ いいよ やだ)", "(1 0 1 0 1 0 1 0)"},
                      ConstantCase{"(setq st_name 9) (list ST_NAME st_name)", "(0 9)"}));

// K_F1 is 315, outside the range 0 to 255 whose integer cells are kept, so two reads differ in
// address but agree in value. TRUE gives the shared t cell.
TEST_F(LispTest, LargeConstantsGiveAFreshCellEachRead) {
    lisp::Cell* first = eval("K_F1");
    lisp::Cell* second = eval("K_F1");
    EXPECT_NE(first, second);
    EXPECT_EQ(first->value, second->value);
    EXPECT_EQ(eval("TRUE"), lisp::t_cell());
}

TEST_F(LispTest, BindingAtTheSameLevelBecomesTheNewest) {
    // The second add does not overwrite the first binding but hides it, so removing the newest
    // brings the value 1 back.
    lisp::VariableTable& table = interpreter->variables();
    table.add("v", 0)->value = lisp::make_integer(*interpreter, 1);
    table.add("v", 0)->value = lisp::make_integer(*interpreter, 2);
    EXPECT_EQ(run("v"), "2");
    table.remove(table.find("v"));
    EXPECT_EQ(run("v"), "1");
}

// Bindings usually come and go at the newest end; these do not.
TEST_F(LispTest, BindingsKeepLevelOrderWhateverOrderTheyComeAndGo) {
    lisp::VariableTable& table = interpreter->variables();
    lisp::Binding* deep = table.add("w", 3);
    deep->value = lisp::make_integer(*interpreter, 3);
    lisp::Binding* global = table.add("w", 0);  // goes in before the deeper one
    global->value = lisp::make_integer(*interpreter, 0);
    lisp::Binding* middle = table.add("w", 2);
    middle->value = lisp::make_integer(*interpreter, 2);
    // The highest level wins although it was added first.
    EXPECT_EQ(run("w"), "3");
    table.remove(middle);  // not the newest
    EXPECT_EQ(run("w"), "3");
    table.remove(deep);
    EXPECT_EQ(run("w"), "0");
    table.remove(global);
    EXPECT_EQ(table.find("w"), nullptr);
}

TEST_F(LispTest, ThousandsOfGlobalsStayFindable) {
    for (int i = 0; i < 5000; ++i)
        interpreter->variables().add("g" + std::to_string(i), 0)->value = lisp::make_integer(*interpreter, i);
    // Looks up the first, a middle and the last name, after the table has grown to 5000 entries.
    EXPECT_EQ(run("(list g0 g2500 g4999)"), "(0 2500 4999)");
    EXPECT_EQ(messages(), "");
}

}  // namespace

namespace {

// A symbol cell points at the record of its name from the moment it is
// read: a name read after another's text was freed (its block handed out
// again) is never taken for the old one.
TEST_F(LispTest, ASymbolReadAfterAnotherWasFreedIsItsOwn) {
    eval("(setq alpha 1)");
    lisp::collect_garbage(*interpreter);
    eval("(setq beta 2)");
    EXPECT_EQ(run("(list alpha beta)"), "(1 2)");
    // Shows that a collection really ran between the two reads; without it the test would prove
    // nothing.
    EXPECT_NE(messages().find("Garbage collecting"), std::string::npos);
}

}  // namespace
