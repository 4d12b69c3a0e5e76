// Names and paths of a directory panel that hold bytes other file systems
// treat specially.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "panels/directory.h"
#include "tests/panels/panel_fixture.h"
#include "tests/support/fixture_tree.h"
#include "util/encoding.h"

namespace paneltests {
namespace {

using panels::Directory;
using testsupport::FixtureTree;

// '\\' is a byte of a Linux name: the panel's path, the names it gives and
// the directory it enters keep it (a to_slash here renamed the wrong file).
TEST(DirectoryNames, BackslashesAreBytesOfNames) {
    FixtureTree tree;
    ASSERT_TRUE(tree.ok()) << tree.error();
    ASSERT_EQ(mkdir(tree.path("a\\b").c_str(), 0755), 0);
    std::FILE* file = std::fopen(tree.path("a\\b/c\\").c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    const std::string inner = util::to_internal(tree.root()) + "/a\\b";

    Directory panel(inner + "/");
    EXPECT_EQ(panel.getPath(), inner);
    ASSERT_EQ(names(panel), (std::vector<std::string>{"..", "c\\"}));
    panel.setCursor(1);
    std::string name;
    ASSERT_TRUE(panel.getVNameOnCursor(name));
    EXPECT_EQ(name, inner + "/c\\");
    ASSERT_TRUE(panel.getNameOnCursor(name));
    EXPECT_EQ(name, inner + "/c\\");
    panel.setCursor(0);
    ASSERT_TRUE(panel.getVNameOnCursor(name));
    EXPECT_EQ(name, util::to_internal(tree.root())) << "\"..\" still goes up one level";

    Directory trailing(inner + "/c\\");  // not a directory: empty, but its path stays whole
    EXPECT_EQ(trailing.getPath(), inner + "/c\\");
}

}  // namespace
}  // namespace paneltests
