// Which members are kept and under what name: traversal and absolute names
// dropped, "." components folded, names converted into the internal
// encoding, byte order, later duplicates winning, nothing below a link.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panels/archive_member.h"
#include "tests/support/lisp_fixture.h"
#include "util/dbcs.h"
#include "util/encoding.h"

namespace {

using panels::ListedMember;

// Sets only the name and size. Tests assign any other field, such as the encoding or link flags,
// on the returned value, and the rest keep the defaults of ListedMember.
ListedMember listed(const std::string& name, long long size = 0) {
    ListedMember m;
    m.name = name;
    m.size = size;
    return m;
}

class ArchiveMemberTest : public ::testing::Test {
protected:
    // SetUp runs before each test body, so the encoding setup is in place before any name is
    // converted, even when a filter runs a single test.
    void SetUp() override { util::nls_init(); }
};

TEST_F(ArchiveMemberTest, ShownNames) {
    struct Case {
        const char* name;
        bool dos;
        std::string shown;  // "" : never listed
        const char* why;
    };
    const Case cases[] = {
        {"lib/a.c", false, "lib/a.c", "plain"},
        {"lib/", false, "lib/", "a directory member keeps its '/'"},
        {"./lib//a.c", false, "lib/a.c", "'.' and empty components folded"},
        {"./", false, "", "nothing left"},
        {"/etc/passwd", false, "", "absolute"},
        {"../evil", false, "", "leading .."},
        {"lib/../../evil", false, "", "inner .."},
        {"lib/..", false, "", "trailing .."},
        {"..\\evil", false, "", "'\\' counts as a separator for the check"},
        {"\\abs", false, "", "'\\' at the start"},
        {"./\\abs", false, "", "'\\' at the start once '.' is dropped"},
        {".//\\..\\x", false, "", "'..' behind it as well"},
        {"..foo/x..", false, "..foo/x..", "dots inside a name are harmless"},
        {"a\\b", false, "a\\b", "a backslash in a Unix name stays"},
        {"dos\\sub\\a.c", true, "dos/sub/a.c", "DOS-era LHA separators"},
        {"dos\\..\\x", true, "", "DOS-era traversal"},
    };
    for (const Case& c : cases) {
        ListedMember m = listed(c.name);
        // The flag decides what a backslash becomes in the shown name: "a\b" stays whole without
        // it, while "dos\sub\a.c" turns into "dos/sub/a.c" with it. The ".." and absolute checks
        // split at a backslash either way, as "..\evil" is dropped with the flag off.
        m.dos_separators = c.dos;
        EXPECT_EQ(panels::shown_member_name(m), c.shown) << c.why << ": " << c.name;
    }
}

TEST_F(ArchiveMemberTest, JapaneseNameIsConvertedLikeAnyName) {
    // UTF-8 from the archiver, code page 932 inside; the archiver keeps
    // the original bytes.
    auto members = panels::make_members({listed("\xe6\x97\xa5\xe6\x9c\xac/\xe8\xaa\x9e.txt", 3)});
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0].entry.getName(), testsupport::cp932("日本/語.txt"));
    // The converted name and the listed bytes are kept side by side: entry holds the name for
    // display, raw the UTF-8 exactly as it came in.
    EXPECT_EQ(members[0].raw, "\xe6\x97\xa5\xe6\x9c\xac/\xe8\xaa\x9e.txt");
    // A name that is no valid UTF-8 survives as escapes and comes back whole.
    auto odd = panels::make_members({listed("bad-\xff\xfe")});
    ASSERT_EQ(odd.size(), 1u);
    EXPECT_EQ(odd[0].raw, "bad-\xff\xfe");
    // The bytes 0xff and 0xfe never occur in UTF-8, so the shown name has to differ from the
    // listed one. The exact form of the escapes is left open here.
    EXPECT_NE(odd[0].entry.getName(), "bad-\xff\xfe");
}

// How each form of listed name is read: the system encoding (tar), UTF-8
// (bsdtar's output, flagged ZIP names), the archive's code page (ZIP names
// from DOS hosts, byte for byte for code page 932), and UTF-8 or the code
// page for unflagged names from other hosts. The archiver always gets the
// bytes it listed.
TEST_F(ArchiveMemberTest, EachNameEncodingIsReadAsItSays) {
    using panels::NameEncoding;
    struct Case {
        std::string name;
        NameEncoding encoding;
        bool dos;
        const char* code_page;
        std::string shown;
        const char* why;
    };
    // Three bytes here equal '\' (0x5C), but two are the second halves of characters: 83 5C is ソ
    // and 95 5C is 表. Only the one after 83 67 stands alone, so only that one may become '/'.
    const std::string so_dir = "\x83\x5C\x83\x74\x83\x67\\\x95\x5C\x8E\xA6.txt";  // ソフト\表示.txt
    // The bytes e6 97 a5 appear with each encoding to show that the encoding decides: 日 when read
    // as UTF-8, three separate characters when read as CP1252. In the CP437 row the literal is
    // split before "e" because a hex escape would otherwise take that letter as another digit.
    const Case cases[] = {
        {"\xe6\x97\xa5.txt", NameEncoding::System, false, "CP932", testsupport::cp932("日.txt"), "tar: system"},
        {"\xe6\x97\xa5.txt", NameEncoding::Utf8, false, "CP932", testsupport::cp932("日.txt"), "bsdtar, flag"},
        {so_dir, NameEncoding::CodePage, true, "CP932", testsupport::cp932("ソフト/表示.txt"),
         "DOS host: only the '\\' that is no trail byte separates"},
        {so_dir, NameEncoding::CodePage, false, "CP932", so_dir, "Unix host: the bytes as they are"},
        {"\x87\x9A.txt", NameEncoding::CodePage, false, "CP932", "\x87\x9A.txt", "a duplicate code is kept"},
        {"\x87\x9A.txt", NameEncoding::CodePageOrUtf8, false, "CP932", "\x87\x9A.txt", "no UTF-8: the code page"},
        {"\xe6\x97\xa5.txt", NameEncoding::CodePageOrUtf8, false, "CP932", testsupport::cp932("日.txt"),
         "valid UTF-8 from a Unix host: UTF-8"},
        {"Gr\x81\xE1" "e", NameEncoding::CodePage, true, "CP437", testsupport::cp932("Grüße"), "CP437"},
        {"\xe6\x97\xa5.txt", NameEncoding::CodePage, false, "CP1252", testsupport::cp932("æ—¥.txt"),
         "a DOS host's name is never taken for UTF-8"},
    };
    for (const Case& c : cases) {
        ListedMember m = listed(c.name);
        m.encoding = c.encoding;
        m.dos_separators = c.dos;
        util::CodePageNames code_page(c.code_page);
        EXPECT_EQ(panels::shown_member_name(m, code_page), c.shown) << c.why;
        // The same member goes through the full list as well, because raw must equal the listed
        // bytes whichever way the name was decoded.
        auto members = panels::make_members({m}, code_page);
        ASSERT_EQ(members.size(), 1u) << c.why;
        EXPECT_EQ(members[0].raw, c.name) << c.why;
    }
}

TEST_F(ArchiveMemberTest, KeptMembersInByteOrderLastDuplicateWins) {
    // Seven go in and four come out: "../evil" and "/abs" are dropped, and "./lib/b.c" folds to
    // the same name as "lib/b.c", so those two become one.
    std::vector<ListedMember> in = {listed("lib2/c.c", 1), listed("lib/b.c", 2), listed("../evil", 3),
                                    listed("lib/a.c", 4),  listed("./lib/b.c", 5), listed("Lib/z", 6),
                                    listed("/abs", 7)};
    auto members = panels::make_members(in);
    std::vector<std::string> names;
    std::vector<long long> sizes;
    // Names and sizes are gathered in step, so the same index in both vectors means the same
    // member.
    for (const auto& m : members) {
        names.push_back(m.entry.getName());
        sizes.push_back(m.entry.getSize());
    }
    // Plain byte comparison puts 'L' (0x4C) before 'l' (0x6C), and "lib/" before "lib2" because
    // '/' is 0x2F and '2' is 0x32.
    EXPECT_EQ(names, (std::vector<std::string>{"Lib/z", "lib/a.c", "lib/b.c", "lib2/c.c"}));
    EXPECT_EQ(sizes, (std::vector<long long>{6, 4, 5, 1})) << "./lib/b.c, listed later, replaces lib/b.c";
    EXPECT_EQ(members[2].raw, "./lib/b.c") << "the archiver gets the name as it lists it";
}

TEST_F(ArchiveMemberTest, NothingBelowASymbolicLink) {
    ListedMember link = listed("lnk");
    link.symbolic_link = true;
    // The last two names guard against matching too much: "lnkx/fine" shares only the letters of
    // the link, and "other/lnk/fine" has the component in another place. Just the names that
    // continue "lnk" with a '/' go.
    std::vector<ListedMember> in = {link, listed("lnk/evil"), listed("lnk/deeper/evil"), listed("lnkx/fine"),
                                    listed("other/lnk/fine")};
    std::vector<std::string> names;
    for (const auto& m : panels::make_members(in)) names.push_back(m.entry.getName());
    EXPECT_EQ(names, (std::vector<std::string>{"lnk", "lnkx/fine", "other/lnk/fine"}));
}

TEST_F(ArchiveMemberTest, DatesAndHardLinkTargets) {
    ListedMember old = listed("old");
    old.year = 1970;
    ListedMember far = listed("far");
    far.year = 2200;
    ListedMember hard = listed("h1");
    hard.hard_link_target = "./data";
    ListedMember escaping = listed("h2");
    escaping.hard_link_target = "../outside";
    auto members = panels::make_members({old, far, hard, escaping});
    // Results are found by index below, and sorting puts them in another order than the input, so
    // the count has to be right first.
    ASSERT_EQ(members.size(), 4u);
    // far, h1, h2, old: the date bits hold 1980..2107.
    EXPECT_EQ(members[0].entry.getTime() >> 25, 127u);
    // Shifting by 25 leaves the seven year bits, counted from 1980. The year 1970 is raised to 0
    // (1980), and 2200 is lowered to 127 (2107) instead of wrapping around.
    EXPECT_EQ(members[3].entry.getTime() >> 25, 0u);
    EXPECT_EQ(members[1].link_raw, "./data");
    // Only the target is emptied. The member h2 itself stays in the list, as the count of four
    // shows.
    EXPECT_EQ(members[2].link_raw, "") << "a target outside is never extracted along";
}

}  // namespace
