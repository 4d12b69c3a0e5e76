// Attribute bits from the file's nature and from user.wex.attrib.
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/fixture_tree.h"
#include "util/file_attributes.h"

namespace filetests {
namespace {

using testsupport::FixtureTree;

class FileAttributes : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(tree.ok()) << tree.error(); }
    // Starts from 0xFFFF so that a call which leaves the output untouched cannot match an expected
    // value.
    unsigned bits(const std::string& relative) {
        unsigned attributes = 0xFFFF;
        EXPECT_TRUE(util::file_attributes(tree.path(relative), attributes)) << relative;
        return attributes;
    }
    FixtureTree tree;
};

TEST_F(FileAttributes, NaturalBitsOfEveryKindOfEntry) {
    ASSERT_EQ(mkfifo(tree.path("fifo").c_str(), 0644), 0);
    struct Expectation {
        std::string name;
        unsigned bits;
    };
    // A link to a directory counts as the directory, while a dangling link, with no target to
    // describe, is a system entry like the fifo.
    const Expectation expectations[] = {
        {FixtureTree::kReadOnly, util::kAttrArchive | util::kAttrReadOnly},
        {FixtureTree::kLinkOutside, util::kAttrDirectory},
        {FixtureTree::kDangling, util::kAttrSystem},
        {FixtureTree::kSpaces, util::kAttrArchive},
        {FixtureTree::kNotUtf8, util::kAttrArchive},
        {FixtureTree::kJapanese, util::kAttrArchive},
        {FixtureTree::kEmptyDir, util::kAttrDirectory},
        {std::string(FixtureTree::kEmptyDir) + "/", util::kAttrDirectory},
        {FixtureTree::kHidden, util::kAttrArchive | util::kAttrHidden},
        {"sub/locked", util::kAttrDirectory | util::kAttrReadOnly},
        {"fifo", util::kAttrSystem},
        {"sub/..", util::kAttrDirectory},
    };
    for (const Expectation& e : expectations) EXPECT_EQ(bits(e.name), e.bits) << e.name;
    unsigned unused = 0;
    // Cleared so that ENOENT below must come from this call.
    errno = 0;
    EXPECT_FALSE(util::file_attributes(tree.path("missing"), unused));
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(FileAttributes, StoredValueReplacesOnlyHiddenSystemAndArchive) {
    const std::string file = tree.path(FixtureTree::kReadOnly);
    // Gives write permission back, so the read-only bit, which follows the file mode, stays out of
    // the expected values.
    ASSERT_EQ(chmod(file.c_str(), 0644), 0);
    struct Stored {
        const char* text;
        unsigned bits;
    };
    // 63 has the six lowest bits set, yet its read-only and directory bits are ignored. Text that
    // is not wholly a number, such as 2x, counts as no stored value and leaves the natural archive
    // bit; 0 is a valid value and clears it.
    const Stored cases[] = {
        {"2", util::kAttrHidden},
        {"0", 0},
        {"63", util::kAttrHidden | util::kAttrSystem | util::kAttrArchive},  // read-only and dir come from the file
        {"garbage", util::kAttrArchive},
        {"2x", util::kAttrArchive},
        {"", util::kAttrArchive},
    };
    for (const Stored& c : cases) {
        // Flags of 0 mean create or replace, so the loop can reuse one file. The length leaves out
        // the terminator.
        ASSERT_EQ(setxattr(file.c_str(), testsupport::kStoredAttributeName, c.text, std::strlen(c.text), 0), 0);
        EXPECT_EQ(bits(FixtureTree::kReadOnly), c.bits) << '"' << c.text << '"';
    }
}

TEST_F(FileAttributes, SettingStoresOnlyWhatDiffersFromTheNature) {
    const std::string file = tree.path(FixtureTree::kSpaces);
    // getxattr adds no terminator; the zeroed buffer supplies it for the string comparison.
    char text[16] = {};
    EXPECT_EQ(util::set_file_attributes(file, util::kAttrHidden | util::kAttrReadOnly), util::SetAttributesResult::Ok);
    // One byte, the 2 for hidden: read-only is not stored but goes into the mode, checked below
    // through the write bits 0222.
    EXPECT_EQ(getxattr(file.c_str(), testsupport::kStoredAttributeName, text, sizeof text), 1);
    EXPECT_STREQ(text, "2");
    struct stat status {};
    ASSERT_EQ(stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0222, 0u);
    EXPECT_EQ(bits(FixtureTree::kSpaces), util::kAttrHidden | util::kAttrReadOnly);

    // Archive alone is the nature of a plain writable file, so the attribute is removed instead of
    // being rewritten, and the owner's write permission returns.
    EXPECT_EQ(util::set_file_attributes(file, util::kAttrArchive), util::SetAttributesResult::Ok);
    EXPECT_EQ(getxattr(file.c_str(), testsupport::kStoredAttributeName, text, sizeof text), -1);
    EXPECT_EQ(errno, ENODATA);
    ASSERT_EQ(stat(file.c_str(), &status), 0);
    EXPECT_NE(status.st_mode & S_IWUSR, 0u);
    EXPECT_EQ(bits(FixtureTree::kSpaces), util::kAttrArchive);

    EXPECT_EQ(util::set_file_attributes(tree.path("missing"), 0), util::SetAttributesResult::QueryFailed);
}

}  // namespace
}  // namespace filetests
