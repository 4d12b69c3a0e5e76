// One row of a table of Lisp cases: the program, the printed value of its
// last expression and the messages it produces (UTF-8, in order).
#pragma once

#include <gtest/gtest.h>

#include <ostream>

#include "tests/support/lisp_fixture.h"

namespace puretest {

struct Case {
    const char* program;
    const char* value;
    const char* messages = "";
    friend std::ostream& operator<<(std::ostream& out, const Case& c) { return out << c.program; }
};

class CaseTest : public testsupport::LispTest, public ::testing::WithParamInterface<Case> {
protected:
    void check() {
        const Case& c = GetParam();
        EXPECT_EQ(run(c.program), c.value) << c.program;
        EXPECT_EQ(messages(), c.messages) << c.program;
    }
};

}  // namespace puretest
