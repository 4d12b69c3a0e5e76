// The path-string and double-byte helpers, with the code page 932 lead-byte
// table filled.
#include <gtest/gtest.h>

#include <string>

#include "util/dbcs.h"
#include "util/path.h"

namespace {

// ソ is 0x83 0x5C: its second byte has the value of a backslash.
const std::string kSo = "\x83\x5C";

class PathHelpers : public ::testing::Test {
protected:
    // The expectations below count on 0x83 being known as a lead byte.
    void SetUp() override { util::nls_init(); }
};

struct Edit {
    const char* in;
    const char* out;
};

// Works on a copy, since normalize_path edits its argument in place.
std::string normalized(std::string text) {
    util::normalize_path(text);
    return text;
}

TEST_F(PathHelpers, NormalizePath) {
    // A ".." removes the component before it but stops at a root or drive, so "c:/../.." is "c:/".
    // A relative path keeps what it cannot cancel: in "x/../../a" the first ".." removes x and the
    // second stays, giving "../a". "..b" is an ordinary name.
    const Edit cases[] = {
        {"c://a//b", "c:/a/b"},   {"c:/.", "c:/"},         {"c:/a/..b", "c:/a/..b"}, {"c:/a/.", "c:/a"},
        {"c:/a/b/../c", "c:/a/c"}, {"c:/a/..", "c:/"},      {"c:\\a\\.\\b", "c:/a/b"}, {"a/./b/", "a/b/"},
        {"/..", "/"},             {"/../..", "/"},         {"c:/../..", "c:/"},      {"a/../b", "b"},
        {"a/..", ""},             {"../../a", "../../a"},  {"x/../../a", "../a"},    {"/a/../../b", "/b"},
        {"///", "/"},             {"", ""},                {".", "."},               {"/./", "/"},
    };
    for (const Edit& c : cases) EXPECT_EQ(normalized(c.in), c.out) << c.in;
}

TEST_F(PathHelpers, NormalizePathStepsOverDoubleByteCharacters) {
    EXPECT_EQ(normalized("a\\" + kSo + "\\..\\b"), "a/b");
    // The bytes are 83 5C 5C 78, and just the second 5C is a separator. Taking both as separators
    // would lose half of the character.
    EXPECT_EQ(normalized(kSo + "\\x"), kSo + "/x");
}

// Paths from the file system: components as above, but '\\' stays a byte.
TEST_F(PathHelpers, NormalizeFileSystemPathKeepsBackslashes) {
    // Only '/' separates here: "a\\b" is one component that ".." removes whole, and "..\\" is a
    // name, not the parent directory.
    const Edit cases[] = {
        {"/t/a\\b/../c\\", "/t/c\\"}, {"/t//x\\.\\y/./z", "/t/x\\.\\y/z"}, {"/t/..\\", "/t/..\\"},
        {"/a/b/..", "/a"},           {"/..", "/"},
    };
    for (const Edit& c : cases) {
        std::string text = c.in;
        util::normalize_file_system_path(text);
        EXPECT_EQ(text, c.out) << c.in;
    }
    std::string so = "/t/" + kSo + "/..";
    util::normalize_file_system_path(so);
    EXPECT_EQ(so, "/t");
}

TEST_F(PathHelpers, FullFileSystemPathTakesRelativeNamesFromTheCurrentDirectory) {
    std::string here = util::current_directory();
    ASSERT_FALSE(here.empty());
    // At the root the current directory is already "/", and a second slash would spoil the
    // expected names.
    if (here.back() != '/') here += '/';
    EXPECT_EQ(util::full_file_system_path("a\\b"), here + "a\\b") << "a backslash is part of the name";
    EXPECT_EQ(util::full_file_system_path("/x/./y/../z\\w"), "/x/z\\w");
    EXPECT_EQ(util::full_file_system_path("/"), "/");
}

TEST_F(PathHelpers, RemoveAndAddSlash) {
    std::string text = "c:/";
    // The result tells whether a slash was removed. The drive root "c:/" keeps its slash, and
    // "/a/", just as long, also reports false.
    EXPECT_FALSE(util::remove_slash(text));
    EXPECT_EQ(text, "c:/");
    text = "/a/";
    EXPECT_FALSE(util::remove_slash(text));
    text = "c:/dos/";
    EXPECT_TRUE(util::remove_slash(text));
    EXPECT_EQ(text, "c:/dos");
    // The final 0x5C is the second byte of a character, so there is no slash to remove.
    text = "dir/" + kSo;
    EXPECT_FALSE(util::remove_slash(text));
    EXPECT_EQ(text, "dir/" + kSo);

    text = "";
    // Even an empty text gets a slash, which turns it into the root.
    EXPECT_TRUE(util::add_slash(text));
    EXPECT_EQ(text, "/");
    text = "c:";
    EXPECT_TRUE(util::add_slash(text));
    EXPECT_EQ(text, "c:/");
    EXPECT_FALSE(util::add_slash(text));
    text = kSo;
    EXPECT_TRUE(util::add_slash(text));
    EXPECT_EQ(text, kSo + "/");
}

TEST_F(PathHelpers, SlashDirection) {
    // Only the two real separators change direction; the 0x5C inside the character stays in both
    // conversions.
    std::string text = "a\\" + kSo + "\\b";
    util::to_slash(text);
    EXPECT_EQ(text, "a/" + kSo + "/b");
    util::to_backslash(text);
    EXPECT_EQ(text, "a\\" + kSo + "\\b");
}

TEST_F(PathHelpers, FileNamePart) {
    // The result is the byte offset just after the last slash, backslash or drive colon. For
    // "dir/" it equals the length, meaning an empty name.
    EXPECT_EQ(util::file_name_part("c:foo"), 2U);
    EXPECT_EQ(util::file_name_part("a/b\\c"), 4U);
    EXPECT_EQ(util::file_name_part("abc"), 0U);
    EXPECT_EQ(util::file_name_part("dir/"), 4U);
    EXPECT_EQ(util::file_name_part("d/" + kSo), 2U);
}

TEST_F(PathHelpers, PrefixAndSuffixIgnoreCase) {
    EXPECT_TRUE(util::has_suffix_ignore_case("ARC.LZH", ".lzh"));
    EXPECT_FALSE(util::has_suffix_ignore_case("a", ".lzh"));
    EXPECT_TRUE(util::has_suffix_ignore_case("a", ""));
    EXPECT_FALSE(util::has_suffix_ignore_case("arc.lzh", "xlzh")) << "the first byte of the ending counts";
    EXPECT_FALSE(util::has_suffix_ignore_case("arc.lzh", ".lah"));
    // '@' (0x40) and '`' (0x60) differ by 0x20, just as 'A' and 'a' do, so folding by that bit
    // alone would wrongly match them.
    EXPECT_FALSE(util::has_suffix_ignore_case("x@", "`")) << "only letters fold";
    EXPECT_TRUE(util::has_prefix_ignore_case("README", "read"));
    EXPECT_FALSE(util::has_prefix_ignore_case("RE", "read"));
}

TEST_F(PathHelpers, LeadBytes) {
    // The number is how many leading bytes to consider; the answer is true when a cut there would
    // split a character. Three bytes of the doubled text are 83 5C 83, ending in a lead byte.
    EXPECT_TRUE(util::ends_in_lead_byte(kSo, 1));
    EXPECT_FALSE(util::ends_in_lead_byte(kSo, 2));
    EXPECT_FALSE(util::ends_in_lead_byte("a" + kSo, 1));
    EXPECT_TRUE(util::ends_in_lead_byte(kSo + kSo, 3));
    EXPECT_EQ(util::char_length(kSo, 0), 2U);
    EXPECT_EQ(util::char_length("\x83", 0), 1U);  // a lead byte at the end stands alone

    // The trail byte 0x61 equals 'a'. Upper-casing byte by byte would make it 0x41 and so change
    // the character.
    std::string text = "ab" + kSo + "Cd\x82\x61";  // 0x82 0x61 is a full-width letter
    util::to_upper_dbcs(text);
    EXPECT_EQ(text, "AB" + kSo + "CD\x82\x61");
    util::to_lower_dbcs(text);
    EXPECT_EQ(text, "ab" + kSo + "cd\x82\x61");
}

}  // namespace
