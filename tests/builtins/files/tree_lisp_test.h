// A fresh interpreter and a fresh fixture tree per test, with texts that
// name the tree through placeholders:
//   {T}   the tree's root        {O}   the outside directory
//   {bad} the name that is not valid UTF-8 (escaped for Lisp in an
//         expression, its raw bytes in an expected text)
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ostream>
#include <string>

#include "tests/support/fixture_tree.h"
#include "tests/support/lisp_fixture.h"

namespace filetests {

// The internal form of an outside text as a Lisp string body: bytes
// outside printable ASCII as \xHH escapes, quote and backslash escaped.
std::string lisp_text(const std::string& external);

// Replaces every occurrence of from in text by to.
std::string replace_all(std::string text, const std::string& from, const std::string& to);

class TreeLispTest : public testsupport::LispTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Placeholders filled for an expression and for an expected text.
    std::string expression(const std::string& text) const;
    std::string expected(const std::string& text) const;
    // run() of an expression with placeholders.
    std::string run_in_tree(const std::string& text) { return run(expression(text)); }

    testsupport::FixtureTree tree;

private:
    mode_t saved_umask_ = 0;
};

// One row of a table of cases in the tree: an expression, its printed
// value and its messages, each with placeholders.
struct Case {
    const char* expression;
    const char* result;
    const char* message;
};

inline void PrintTo(const Case& c, std::ostream* out) { *out << c.expression; }

class TreeCaseTest : public TreeLispTest, public ::testing::WithParamInterface<Case> {
protected:
    void check_case() {
        const Case& c = GetParam();
        EXPECT_EQ(run_in_tree(c.expression), expected(c.result));
        EXPECT_EQ(messages(), expected(c.message));
    }
};

}  // namespace filetests
