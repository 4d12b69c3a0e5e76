// Reading archiver listings: the DOS-era line forms and this platform's
// unzip, lhasa, 7z, bsdtar and tar forms, the three-state scan, and what is
// ignored.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panels/archive_line_parser.h"
#include "panels/file_entry.h"

namespace {

using panels::A_ARCHIVE;
using panels::A_HIDDEN;
using panels::A_RONLY;
using panels::A_SYSTEM;
using panels::ArchiveType;
using panels::ListedMember;
using panels::ListingScanner;

// The tm counts years from 1900 and months from 0, so day(2026, 12, 15) stores 126, 11 and 15. The
// time of day stays at midnight.
std::tm day(int year, int month, int mday) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = mday;
    return t;
}

// Stands in for the current date, so that listings without a year give the same result whenever
// the tests run.
const std::tm kToday = day(2026, 12, 15);

// One listing line and the member expected from it. When name is null the size, date and attribute
// are not looked at, so those rows fill them with zeros.
struct LineCase {
    const char* line;
    const char* name;  // nullptr: the line gives no member
    long long size;
    int year, month, day, hour, minute, second;
    unsigned attribute;
    const char* why;
};

// Feeds the line after the separator that opens a listing body.
std::vector<ListedMember> body_line(ArchiveType type, const std::string& line, const std::tm& now = kToday) {
    // The separator puts the scanner inside the body, where lines count. It starts with two
    // dashes, which suits both the ZIP rule (second byte) and the LHA rule (first byte). Tar has
    // no separators and is read from its first line.
    ListingScanner scanner(type, now);
    if (type != ArchiveType::Tar) scanner.line("----------  ---------- -----   ----");
    scanner.line(line);
    // The scanner is local and members() gives a reference into it, so the vector is moved out
    // before the scanner ends.
    return std::move(scanner.members());
}

// Compares the fields one by one, each with the case's reason, so a failure tells which form broke
// and in which field.
void check(ArchiveType type, const LineCase& c, const std::tm& now = kToday) {
    std::vector<ListedMember> members = body_line(type, c.line, now);
    if (!c.name) {
        EXPECT_TRUE(members.empty()) << c.why << ": [" << c.line << "]";
        // Returns before members[0], which does not exist for a line that gives no member.
        return;
    }
    // A failed ASSERT leaves this function but not the caller's loop, so the remaining cases still
    // run.
    ASSERT_EQ(members.size(), 1u) << c.why << ": [" << c.line << "]";
    const ListedMember& m = members[0];
    EXPECT_EQ(m.name, c.name) << c.why;
    EXPECT_EQ(m.size, c.size) << c.why;
    EXPECT_EQ(m.year, c.year) << c.why;
    EXPECT_EQ(m.month, c.month) << c.why;
    EXPECT_EQ(m.day, c.day) << c.why;
    EXPECT_EQ(m.hour, c.hour) << c.why;
    EXPECT_EQ(m.minute, c.minute) << c.why;
    EXPECT_EQ(m.second, c.second) << c.why;
    EXPECT_EQ(m.attribute, c.attribute) << c.why;
}

TEST(ZipListingLine, DosEraAndUnzipForms) {
    // These lines carry no permissions and no seconds, so each member expects A_ARCHIVE and second
    // 0. The name starts after exactly three blanks: with five blanks after the time, the last two
    // belong to the name. The date form is settled by the first date on the line, so a later one
    // stays in the name.
    const LineCase cases[] = {
        {"   1234  96-03-15  12:20   lib/a.c", "lib/a.c", 1234, 1996, 3, 15, 12, 20, 0, A_ARCHIVE, "DOS-era form"},
        {"     10  80-01-02  03:04   x", "x", 10, 2080, 1, 2, 3, 4, 0, A_ARCHIVE, "year 80 is 2080"},
        {"     10  81-01-02  03:04   x", "x", 10, 1981, 1, 2, 3, 4, 0, A_ARCHIVE, "year 81 is 1981"},
        {"     10  00-12-31  23:59   x", "x", 10, 2000, 12, 31, 23, 59, 0, A_ARCHIVE, "year 00 is 2000"},
        {"      7  95-06-07  08:09   my file.txt", "my file.txt", 7, 1995, 6, 7, 8, 9, 0, A_ARCHIVE,
         "DOS-era name with a blank"},
        {"       13  2026-12-15 11:20   lib/a.c", "lib/a.c", 13, 2026, 12, 15, 11, 20, 0, A_ARCHIVE,
         "unzip's ISO form"},
        {"       13  12-15-2026 11:20   lib/a.c", "lib/a.c", 13, 2026, 12, 15, 11, 20, 0, A_ARCHIVE,
         "unzip's month-first form"},
        {"        1  2026-12-15 11:20     two blanks", "  two blanks", 1, 2026, 12, 15, 11, 20, 0, A_ARCHIVE,
         "blanks at the start of a name are part of it"},
        {"        0  2026-01-02 03:04   lib2/", "lib2/", 0, 2026, 1, 2, 3, 4, 0, A_ARCHIVE, "directory member"},
        {"123456789012  2026-01-02 03:04   big", "big", 123456789012LL, 2026, 1, 2, 3, 4, 0, A_ARCHIVE,
         "sizes beyond 32 bits"},
        {"        5  2026-01-02 03:04   96-03-15  12:20   x", "96-03-15  12:20   x", 5, 2026, 1, 2, 3, 4, 0,
         A_ARCHIVE, "a name that looks like a DOS-era date stays whole"},
        {"  Length      Date    Time    Name", nullptr, 0, 0, 0, 0, 0, 0, 0, 0, "column heads"},
        {"       12                     7 files", nullptr, 0, 0, 0, 0, 0, 0, 0, 0, "totals"},
        {"        1  2026-12-15 11:20   ", "", 1, 2026, 12, 15, 11, 20, 0, A_ARCHIVE,
         "an empty name is read (and later dropped)"},
        {"garbage \x01\xff\xfe line", nullptr, 0, 0, 0, 0, 0, 0, 0, 0, "garbage"},
        {"", nullptr, 0, 0, 0, 0, 0, 0, 0, 0, "empty line"},
    };
    for (const LineCase& c : cases) check(ArchiveType::Zip, c);
}

TEST(LhaListingLine, LhasaForms) {
    // Two sizes stand on each line, packed and then original, and the second is the one wanted:
    // 4096 and 8192 give 8192. The stamp holds either a time, with the year worked out from today,
    // or a year, with the time left at 0:00. One blank ends the stamp, so a second one starts the
    // name. Permissions without a "w" add A_RONLY; a bracketed system name in their place does
    // not.
    const LineCase cases[] = {
        {"-rw-r--r--  1000/1000        5       5 100.0% -lh0- 34d2 Dec 15 11:20 lib/a.c", "lib/a.c", 5, 2026, 12,
         15, 11, 20, 0, A_ARCHIVE, "Unix permissions, time of a recent date"},
        {"-r--r--r--  1000/1000     4096    8192  50.0% -lh5- 2c40 Jan  2  2020 old file.txt", "old file.txt",
         8192, 2020, 1, 2, 0, 0, 0, A_ARCHIVE | A_RONLY, "the year of an older date; read-only"},
        {"[generic]                    5       5 100.0% -lh0- 34d2 Dec 15 12:50 dos.txt", "dos.txt", 5, 2026,
         12, 15, 12, 50, 0, A_ARCHIVE, "level-0 header without permissions"},
        {"[MS-DOS]                     5       5 100.0% -lh0- 34d2 Dec  1 00:00 x", "x", 5, 2026, 12, 1, 0, 0,
         0, A_ARCHIVE, "other system names"},
        {"drwxr-xr-x  1000/1000        0       0 ****** -lhd- 0000 Dec 15 12:50 lib/", "lib/", 0, 2026, 12, 15,
         12, 50, 0, A_ARCHIVE, "directory member"},
        {"-rw-r--r--  1000/1000        1       1 100.0% -lh0- 34d2 Dec 15 12:50  lead", " lead", 1, 2026, 12, 15,
         12, 50, 0, A_ARCHIVE, "a blank starting a name"},
        {"----------- ----------- ------- ------- ------ ---------- ------------ -------------", nullptr, 0, 0, 0,
         0, 0, 0, 0, 0, "the closing separator"},
    };
    for (const LineCase& c : cases) check(ArchiveType::Lha, c);

    // A time without a year is within the last six months: in March a
    // December date is last year's.
    const LineCase december = {"-rw-r--r--  0/0  5  5 100.0% -lh0- 34d2 Dec 15 11:20 x", "x", 5, 2025, 12, 15,
                               11, 20, 0, A_ARCHIVE, "last year's December"};
    // With 1 March 2026 as today, 15 December 2026 would lie ahead, so the date must be in 2025.
    // The same month and day give 2026 when today is kToday.
    check(ArchiveType::Lha, december, day(2026, 3, 1));
}

TEST(LhaListingLine, SymbolicLinkIsListedUnderItsOwnName) {
    // The name ends before " -> "; the target must not become part of it, and the flag tells that
    // this is a link.
    auto members = body_line(ArchiveType::Lha, "lrwxrwxrwx  1000/1000  0  0 ****** -lh0- 0000 Dec 15 12:50 lnk -> /etc");
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0].name, "lnk");
    EXPECT_TRUE(members[0].symbolic_link);
}

// A DOS-era LHA member is a name line followed by a detail line.
TEST(LhaListingLine, DosEraPairs) {
    // Holds just what differs between the detail lines; the name line is the same for all of them.
    struct Case {
        const char* detail;
        int year;
        int month;
        unsigned attribute;
        const char* why;
    };
    // The four flag columns stand for archive, system, hidden and writable. A missing "w" adds
    // A_RONLY, and a missing "a" leaves A_ARCHIVE out, so "---w" gives 0, unlike the Unix forms,
    // where A_ARCHIVE is set throughout.
    const Case cases[] = {
        {"                    1234       567  45.9% 96-03-15 12:20:33 a--w -lh5- 1A2B", 1996, 3, A_ARCHIVE,
         "archive bit, writable"},
        {"   10   10 100.0% 80-01-02 03:04:05 ---w -lh0- 0000", 2080, 1, 0, "year 80 is 2080"},
        {"   10   10 100.0% 81-01-02 03:04:05 ---w -lh0- 0000", 1981, 1, 0, "year 81 is 1981"},
        {"   10   10 100.0% 99-01-02 03:04:05 -sh- -lh0- 0000", 1999, 1, A_SYSTEM | A_HIDDEN | A_RONLY,
         "system, hidden, and read-only without w"},
    };
    for (const Case& c : cases) {
        // A new scanner for each case, because it keeps its place in the listing, a held name and
        // the members found so far.
        ListingScanner scanner(ArchiveType::Lha, kToday);
        scanner.line("-------------- -------- -------- ------ -------- -------- ---- ----- ----");
        // This line alone gives no member: the scanner holds the name until the detail line
        // completes it.
        scanner.line("lib\\sub dir\\a.c");
        scanner.line(c.detail);
        auto& members = scanner.members();
        ASSERT_EQ(members.size(), 1u) << c.why;
        // The backslashes are left as they are, and dos_separators tells whoever uses the name
        // that they divide directories.
        EXPECT_EQ(members[0].name, "lib\\sub dir\\a.c") << c.why;
        EXPECT_TRUE(members[0].dos_separators) << c.why;
        EXPECT_EQ(members[0].year, c.year) << c.why;
        EXPECT_EQ(members[0].month, c.month) << c.why;
        EXPECT_EQ(members[0].attribute, c.attribute) << c.why;
    }
    // A second scanner checks the size and time fields, and then goes on to pairs that do not fit
    // together.
    ListingScanner scanner(ArchiveType::Lha, kToday);
    scanner.line("----");
    scanner.line("a.c");
    scanner.line("                    1234       567  45.9% 96-03-15 12:20:33 a--w -lh5- 1A2B");
    ASSERT_EQ(scanner.members().size(), 1u);
    const ListedMember& m = scanner.members()[0];
    // The first number is the original size here and the second the packed one, the reverse of the
    // lhasa form.
    EXPECT_EQ(m.size, 1234);
    EXPECT_EQ(m.day, 15);
    EXPECT_EQ(m.hour, 12);
    EXPECT_EQ(m.minute, 20);
    EXPECT_EQ(m.second, 33);
    // A detail line with no name line before it gives nothing; one that
    // does not match is ignored and the name waits for the next.
    scanner.line("   10   10 100.0% 96-01-02 03:04:05 a--w -lh0- 0000");
    // The name a.c was used up by its own detail line, so this one has nothing to join and the
    // count stays at 1.
    EXPECT_EQ(scanner.members().size(), 1u);
    scanner.line("b.c");
    // Does not match and so makes no member, but b.c must still be held for the proper detail line
    // that follows.
    scanner.line("   not a detail line");
    EXPECT_EQ(scanner.members().size(), 1u);
    scanner.line("   10   10 100.0% 96-01-02 03:04:05 a--w -lh0- 0000");
    ASSERT_EQ(scanner.members().size(), 2u);
    EXPECT_EQ(scanner.members()[1].name, "b.c");
}

TEST(TarListingLine, GnuTarForms) {
    // The strings are escaped twice, once for C++ and once by tar: "\\t" in the source is the two
    // characters \t in the listing and a tab in the name. A device has numbers such as 1,3 in the
    // place of its size and gets size 0. The 1970 date comes through unchanged, as the parser does
    // not correct it.
    const LineCase cases[] = {
        {"-rw-r--r-- root/root         6 2026-12-15 12:49 ./hard.c", "./hard.c", 6, 2026, 12, 15, 12, 49, 0,
         A_ARCHIVE, "a plain file"},
        {"-rw-r--r-- user/group 6 2026-12-15 12:49 sp ace [x]*.txt", "sp ace [x]*.txt", 6, 2026, 12, 15, 12, 49,
         0, A_ARCHIVE, "blanks and wildcard characters in a name"},
        {"-rw-r--r-- root/root 1 2026-12-15 12:50 ./tab\\tx\\\\y", "./tab\tx\\y", 1, 2026, 12, 15, 12, 50, 0,
         A_ARCHIVE, "escapes undone"},
        {"-rw-r--r-- root/root 1 2026-12-15 12:50 \\346\\227\\245.txt", "\xe6\x97\xa5.txt", 1, 2026, 12, 15, 12,
         50, 0, A_ARCHIVE, "octal escapes of a UTF-8 name"},
        {"-r--r--r-- 1000/1000 5 1970-01-01 00:00 old", "old", 5, 1970, 1, 1, 0, 0, 0, A_ARCHIVE | A_RONLY,
         "read-only, a date before 1980 (pinned later)"},
        {"drwxr-xr-x root/root 0 2026-12-15 12:49 lib", "lib/", 0, 2026, 12, 15, 12, 49, 0, A_ARCHIVE,
         "a directory gets its '/'"},
        {"drwxr-xr-x root/root 0 2026-12-15 12:49 lib/", "lib/", 0, 2026, 12, 15, 12, 49, 0, A_ARCHIVE,
         "a directory keeps its one '/'"},
        {"crw-rw-rw- root/root 1,3 2026-12-15 12:49 dev/null", "dev/null", 0, 2026, 12, 15, 12, 49, 0,
         A_ARCHIVE | A_SYSTEM, "a device is a system file"},
        {"prw-r--r-- root/root 0 2026-12-15 12:49 fifo", "fifo", 0, 2026, 12, 15, 12, 49, 0, A_ARCHIVE | A_SYSTEM,
         "a fifo"},
        {"V--------- 0/0 0 2026-12-15 12:49 label--Volume Header--", nullptr, 0, 0, 0, 0, 0, 0, 0, 0,
         "a volume label is no member"},
        {"tar: Removing leading `/' from member names", nullptr, 0, 0, 0, 0, 0, 0, 0, 0, "a message"},
        {"-rw-r--r-- root/root 6 12345678901 x", nullptr, 0, 0, 0, 0, 0, 0, 0, 0, "no date"},
    };
    for (const LineCase& c : cases) check(ArchiveType::Tar, c);
}

TEST(TarListingLine, LinksAreListedAsFiles) {
    // The line is divided at " link to ", and escapes are undone on both sides: \040 is octal for
    // 32, a blank, and the doubled backslash in the target becomes one.
    auto hard = body_line(ArchiveType::Tar, "hrw-r--r-- root/root 0 2026-12-15 12:49 ./lib/a\\040b link to ./ha\\\\rd.c");
    ASSERT_EQ(hard.size(), 1u);
    EXPECT_EQ(hard[0].name, "./lib/a b");
    EXPECT_EQ(hard[0].hard_link_target, "./ha\\rd.c");
    EXPECT_FALSE(hard[0].symbolic_link);

    auto soft = body_line(ArchiveType::Tar, "lrwxrwxrwx root/root 0 2026-12-15 12:50 ./link_to_etc -> /etc");
    ASSERT_EQ(soft.size(), 1u);
    EXPECT_EQ(soft[0].name, "./link_to_etc");
    EXPECT_TRUE(soft[0].symbolic_link);
    // The target of a symbolic link is not stored as a hard link target, so the two kinds can be
    // told apart.
    EXPECT_TRUE(soft[0].hard_link_target.empty());
}

// bsdtar -tv, read for LHA and for 7z, RAR, ISO, cpio and compressed tar.
TEST(BsdtarListingLine, Forms) {
    // After the permissions come a link count, owner, group and size, then a stamp with either a
    // time or a year. The first stamp ends the columns, so "Jan  1  2020" further on stays in the
    // name. A month that is no English abbreviation makes the line no member.
    const LineCase cases[] = {
        {"-rw-rw-rw-  0 0      0          39 Nov 13  2025 日本語のファイル.txt", "日本語のファイル.txt", 39, 2025, 11,
         13, 0, 0, 0, A_ARCHIVE, "an older date: the year"},
        {"-rw-r--r--  0 root   root        2 Dec 15 11:20 lib/a.c", "lib/a.c", 2, 2026, 12, 15, 11, 20, 0,
         A_ARCHIVE, "a recent date: the time"},
        {"-r--r--r--  2 0      0           2 Dec  1 09:05 sp ace [x]*.txt", "sp ace [x]*.txt", 2, 2026, 12, 1, 9,
         5, 0, A_ARCHIVE | A_RONLY, "read-only; blanks and pattern characters in a name"},
        {"drwxr-xr-x  0 0      0           0 Dec 15 11:20 lib", "lib/", 0, 2026, 12, 15, 11, 20, 0, A_ARCHIVE,
         "a directory gets its '/'"},
        {"dr-xr-xr-x  4 0      0        2048 Dec 15 11:20 .", "./", 2048, 2026, 12, 15, 11, 20, 0,
         A_ARCHIVE | A_RONLY, "an ISO 9660 root (dropped later)"},
        {"-rw-r--r--  0 root   root        1 Dec 15 11:20 sj\\203\\\\.txt\\n", "sj\x83\\.txt\n", 1, 2026, 12, 15,
         11, 20, 0, A_ARCHIVE, "escapes undone"},
        {"crw-r--r--  0 root   root      1,3 Dec 15 11:20 dev/null", "dev/null", 0, 2026, 12, 15, 11, 20, 0,
         A_ARCHIVE | A_SYSTEM, "a device: a system file"},
        {"-rw-r--r--+ 1 root   root        5 Dec 15 11:20 acl.txt", "acl.txt", 5, 2026, 12, 15, 11, 20, 0,
         A_ARCHIVE, "an access control list marked"},
        {"-rw-r--r--  0 0      0           5 Jan  1  2020 a Jan  1  2020 b", "a Jan  1  2020 b", 5, 2020, 1, 1, 0,
         0, 0, A_ARCHIVE, "a name that looks like a date stays whole"},
        {"bsdtar: Error exit delayed from previous errors.", nullptr, 0, 0, 0, 0, 0, 0, 0, 0, "a message"},
        {"-rw-r--r--  0 0      0           5 Foo  1  2020 x", nullptr, 0, 0, 0, 0, 0, 0, 0, 0, "no month"},
    };
    // The same lines must give the same members whichever archive type they are read for. LHA
    // matters most here, because its scanner also has to know the lhasa and the DOS-era forms.
    for (ArchiveType type : {ArchiveType::Lha, ArchiveType::Iso, ArchiveType::ZstdTar})
        for (const LineCase& c : cases) check(type, c);

    auto lha = body_line(ArchiveType::Lha, cases[0].line);
    ASSERT_EQ(lha.size(), 1u);
    // bsdtar's names are marked as UTF-8 for LHA too, whose other listing forms come from
    // different programs.
    EXPECT_EQ(lha[0].encoding, panels::NameEncoding::Utf8);
    EXPECT_TRUE(lha[0].dos_separators) << "LHA names may hold DOS separators bsdtar leaves alone";
    auto iso = body_line(ArchiveType::Iso, cases[0].line);
    ASSERT_EQ(iso.size(), 1u);
    EXPECT_FALSE(iso[0].dos_separators);
}

TEST(BsdtarListingLine, LinksAndNoSeparators) {
    // Cpio lines go through the same reader, and the text after " link to " becomes the hard link
    // target.
    auto hard = body_line(ArchiveType::Cpio, "-rw-r--r--  2 0      0           2 Dec 15 11:20 lib/a.c link to lib/hard.c");
    ASSERT_EQ(hard.size(), 1u);
    EXPECT_EQ(hard[0].name, "lib/a.c");
    EXPECT_EQ(hard[0].hard_link_target, "lib/hard.c") << "cpio and ISO 9660 show hard links as plain files";
    auto soft = body_line(ArchiveType::SevenZip, "lrwxrwxrwx  0 0      0           0 Dec 15 11:20 日本/link -> ../a.c");
    ASSERT_EQ(soft.size(), 1u);
    // The name stops before the arrow and keeps its UTF-8 bytes.
    EXPECT_EQ(soft[0].name, "日本/link");
    EXPECT_TRUE(soft[0].symbolic_link);

    // bsdtar prints no separators: a listing that starts at once counts,
    // in LHA as in the other types.
    std::string output = "-rw-rw-rw-  0 0      0           1 Dec 15 11:20 a\n"
                         "-rw-rw-rw-  0 0      0           1 Dec 15 11:20 b";
    // Uses parse_listing and not body_line, which would put a separator in front and hide the case
    // being tested. The last line also has no line feed and must still be read.
    for (ArchiveType type : {ArchiveType::Lha, ArchiveType::Rar}) {
        std::vector<std::string> names;
        for (const ListedMember& m : panels::parse_listing(type, output, kToday)) names.push_back(m.name);
        EXPECT_EQ(names, (std::vector<std::string>{"a", "b"})) << static_cast<int>(type);
    }
}

// 7z l -slt -ba, read for ZIP: one block of "key = value" lines per member.
TEST(ZipListingLine, SevenZipBlocks) {
    // An empty line ends a block. The keys vary from block to block, and a missing one is no
    // error: lnk has no size and no date. In the first name the byte 0x5C appears both as a
    // separator and right after 0x95, which is why the bytes must not be changed before the code
    // page is known.
    const std::string output =
        "Path = \x83\x66\x81\x5B\x83\x5E\\\x95\x5C.txt\n"
        "Folder = -\n"
        "Size = 28\n"
        "Packed Size = 28\n"
        "Modified = 1996-03-15 12:20:34\n"
        "Attributes = RA\n"
        "Encrypted = -\n"
        "Comment = x\n"
        "Characteristics = \n"
        "Host OS = FAT\n"
        "\n"
        "Path = 旗付き.txt\n"
        "Size = 7\n"
        "Modified = 2026-01-02 03:04:05.1234567\n"
        "Attributes = HSA\n"
        "Characteristics = UTF8\n"
        "Host OS = NTFS\n"
        "\n"
        "Path = 日本\n"
        "Folder = +\n"
        "Size = 0\n"
        "Modified = 2026-01-02 03:04:05\n"
        "Attributes = D drwxr-xr-x\n"
        "Characteristics = UT:MA:1 ux\n"
        "Host OS = Unix\n"
        "\n"
        "Path = lnk\n"
        "Comment = a = b\n"
        "Attributes =  lrwxrwxrwx\n"
        "Host OS = Unix\n"
        "\n"
        "Path = secret.txt\n"
        "Size = 6\n"
        "Attributes =  -r--r--r--\n"
        "Encrypted = +\n"
        "Host OS = Unix";  // the last block, ended by the output's end
    auto members = panels::parse_listing(ArchiveType::Zip, output, kToday);
    ASSERT_EQ(members.size(), 5u);
    using panels::NameEncoding;
    const ListedMember& dos = members[0];
    EXPECT_EQ(dos.name, "\x83\x66\x81\x5B\x83\x5E\\\x95\x5C.txt") << "the bytes as 7z prints them";
    // The encoding follows from two keys. Without the UTF8 mark a FAT host means the code page and
    // a Unix host leaves both possible; with the mark the name is UTF-8.
    EXPECT_EQ(dos.encoding, NameEncoding::CodePage);
    EXPECT_TRUE(dos.dos_separators);
    EXPECT_EQ(dos.size, 28);
    EXPECT_EQ((std::vector<int>{dos.year, dos.month, dos.day, dos.hour, dos.minute, dos.second}),
              (std::vector<int>{1996, 3, 15, 12, 20, 34}));
    // The letters R and A in "RA" become A_RONLY and A_ARCHIVE, while "HSA" in the next block
    // gives hidden, system and archive.
    EXPECT_EQ(dos.attribute, A_RONLY | A_ARCHIVE);
    EXPECT_FALSE(dos.encrypted);

    EXPECT_EQ(members[1].encoding, NameEncoding::Utf8) << "the UTF-8 flag, whatever the host";
    EXPECT_EQ(members[1].attribute, A_HIDDEN | A_SYSTEM | A_ARCHIVE);
    EXPECT_EQ(members[1].second, 5) << "a fraction of a second is dropped";

    // 7z marks the directory by "Folder = +" and prints no "/" after the name; it is added so that
    // directories look the same as in the other listings.
    EXPECT_EQ(members[2].name, "日本/");
    EXPECT_EQ(members[2].encoding, NameEncoding::CodePageOrUtf8) << "no flag, Unix host";
    EXPECT_FALSE(members[2].dos_separators);

    EXPECT_EQ(members[3].name, "lnk") << "a comment line belongs to its block";
    // Recognised by the "l" that starts the Unix permissions, since this block shows no target and
    // no arrow.
    EXPECT_TRUE(members[3].symbolic_link);
    EXPECT_EQ(members[4].name, "secret.txt");
    EXPECT_TRUE(members[4].encrypted);
    // This block ends with the output and not with an empty line, so the attributes also show that
    // the last member is not lost. Its permissions lack a "w", hence A_RONLY.
    EXPECT_EQ(members[4].attribute, A_ARCHIVE | A_RONLY);
}

TEST(TarEscapes, EveryEscapeForm) {
    // The expected text is a std::string because one result is a NUL byte, which a C string could
    // not hold.
    struct Case {
        const char* escaped;
        std::string plain;
    };
    // Octal escapes take one to three digits: \101 is 65, the letter A, and in \1010 the last 0 is
    // an ordinary character. An escaped "?" or quote stands for itself.
    const Case cases[] = {
        {"plain", "plain"},
        {"a\\\\b", "a\\b"},
        {"\\a\\b\\f\\n\\r\\t\\v", "\a\b\f\n\r\t\v"},
        {"\\101\\102", "AB"},
        {"\\0", std::string(1, '\0')},
        {"\\1010", "A0"},  // at most three octal digits
        {"\\377", "\xff"},
        {"\\?\\\"", "?\""},
        {"end\\", "end\\"},  // a lone '\' at the end stays
    };
    for (const Case& c : cases) EXPECT_EQ(panels::undo_tar_escapes(c.escaped), c.plain) << c.escaped;
}

// Only lines inside the body count; a separator opens and closes it.
TEST(ListingScan, SeparatorsOpenAndCloseTheBody) {
    struct Case {
        ArchiveType type;
        std::vector<std::string> lines;
        std::vector<std::string> names;
        const char* why;
    };
    // Both prefixes are member lines complete up to the name, so a case adds a name and shows by
    // it where in the listing the line stood.
    const std::string zip_line = "        1  2026-12-15 11:20   ";
    const std::string lha_line = "-rw-r--r--  0/0  1  1 100.0% -lh0- 34d2 Dec 15 11:20 ";
    // A listing goes from before the body to inside it to after it, and never back. In the third
    // ZIP case the first "---" opens the body, a is taken, the second closes it, and the third
    // does not open it again, so b is left out. For LHA the indented " ----" opens nothing, as its
    // first byte is a blank. Tar reads x and y and passes over the dashes between them.
    const Case cases[] = {
        {ArchiveType::Zip, {zip_line + "before", " ------ indented", zip_line + "in", "---------", zip_line + "after"},
         {"in"}, "ZIP: the second byte decides, an indented separator counts"},
        {ArchiveType::Zip, {"-x first byte only", zip_line + "not yet"}, {}, "ZIP: a '-' in the first byte only is no separator"},
        {ArchiveType::Zip, {"---", zip_line + "a", "---", "---", zip_line + "b"}, {"a"}, "ZIP: after stays after"},
        {ArchiveType::Lha, {" PERMSSN  UID GID", " ----", lha_line + "before", "----", lha_line + "in", "----",
          lha_line + "after"},
         {"in"}, "LHA: only the first byte counts, and a member line starting with '-' is none"},
        {ArchiveType::Lha, {"----", "a.c", "----", "   10   10 100.0% 96-01-02 03:04:05 a--w -lh0- 0000"}, {},
         "LHA: a separator drops the held name"},
        {ArchiveType::Tar, {"-rw-r--r-- a/b 1 2026-12-15 11:20 x", "--------", "-rw-r--r-- a/b 1 2026-12-15 11:20 y"},
         {"x", "y"}, "tar has no separators"},
    };
    for (const Case& c : cases) {
        ListingScanner scanner(c.type, kToday);
        // Lines are given without their line ends, one at a time and in order, because the meaning
        // of each depends on those before it.
        for (const std::string& line : c.lines) scanner.line(line);
        std::vector<std::string> names;
        for (const ListedMember& m : scanner.members()) names.push_back(m.name);
        EXPECT_EQ(names, c.names) << c.why;
    }
}

// Whole outputs as the platform's archivers print them.
TEST(ListingScan, WholeOutputs) {
    // The heads stand before the first separator and the totals after the second, so both are left
    // out by their place.
    const std::string unzip =
        "  Length      Date    Time    Name\n"
        "---------  ---------- -----   ----\n"
        "        6  2026-12-15 12:49   lib/a.c\n"
        "        0  2026-12-15 12:49   lib2/\n"
        "        1  2026-12-15 12:49   sp ace [x]*.txt\n"
        "---------                     -------\n"
        "        7                     3 files\n";
    // The lines end in CR LF, and the CR must not become part of a name. The "Total" line follows
    // the closing separator.
    const std::string lhasa =
        " PERMSSN    UID  GID    PACKED    SIZE  RATIO METHOD CRC     STAMP          NAME\r\n"
        "---------- ----------- ------- ------- ------ ---------- ------------ -------------\r\n"
        "-rw-r--r--  1000/1000        5       5 100.0% -lh0- 34d2 Dec 15 12:50 lib/a.c\r\n"
        "[generic]                    1       1 100.0% -lh0- e541 Dec 15 12:50 sp ace.txt\r\n"
        "---------- ----------- ------- ------- ------ ---------- ------------ -------------\r\n"
        " Total         2 files       6       6 100.0%            Dec 15 12:50\r\n";
    // The \n inside a name is tar's escape and not a line end, so "./new\nline" is one member. The
    // entry "./" is kept at this stage.
    const std::string tar =
        "drwxr-xr-x root/root         0 2026-12-15 12:50 ./\n"
        "-rw-r--r-- root/root         1 2026-12-15 12:50 ./new\\nline\n"
        "-rw-r--r-- root/root         2 2026-12-15 12:49 ./lib/b.c";  // no final line feed
    auto names = [](ArchiveType type, const std::string& output) {
        std::vector<std::string> out;
        for (const ListedMember& m : panels::parse_listing(type, output, kToday)) out.push_back(m.name);
        return out;
    };
    EXPECT_EQ(names(ArchiveType::Zip, unzip), (std::vector<std::string>{"lib/a.c", "lib2/", "sp ace [x]*.txt"}));
    EXPECT_EQ(names(ArchiveType::Lha, lhasa), (std::vector<std::string>{"lib/a.c", "sp ace.txt"}));
    EXPECT_EQ(names(ArchiveType::Tar, tar), (std::vector<std::string>{"./", "./new\nline", "./lib/b.c"}));
    // The text is a valid ZIP listing, but the type None has no line form to read it with.
    EXPECT_TRUE(names(ArchiveType::None, unzip).empty());
}

// A long name is read whole; a line beyond any sensible length is skipped
// as a whole and the next line is read normally.
TEST(ListingScan, LongLinesAreNeverCut) {
    // The name comes to 5007 bytes with its tail, so a fixed line buffer would cut off the end
    // that is compared below.
    std::string long_name(5000, 'n');
    long_name += "/tail.c";
    // Ten bytes over the limit. The rest of such a line must not be taken for a new one, and
    // "after" shows that reading starts again at the next line feed.
    std::string huge(panels::kLongestListingLine + 10, 'x');
    std::string output = "---\n        9  2026-01-02 03:04   " + long_name + "\n" + huge + "\n" +
                         "        1  2026-01-02 03:04   after\n---\n";
    auto members = panels::parse_listing(ArchiveType::Zip, output, kToday);
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[0].name, long_name);
    EXPECT_EQ(members[1].name, "after");

    // The same name in a tar listing, whose lines go through a different form.
    std::string tar = "-rw-r--r-- a/b 1 2026-01-02 03:04 " + long_name + "\n";
    auto tar_members = panels::parse_listing(ArchiveType::Tar, tar, kToday);
    ASSERT_EQ(tar_members.size(), 1u);
    EXPECT_EQ(tar_members[0].name, long_name);
}

TEST(ListingScan, DosEraYears) {
    struct Case {
        int two_digits;
        int year;
    };
    // The turn lies between 80 and 81: up to 80 the century is 2000, from 81 it is 1900. Both
    // sides of it are tested, and so are the two ends, 0 and 99.
    for (Case c : {Case{0, 2000}, Case{79, 2079}, Case{80, 2080}, Case{81, 1981}, Case{99, 1999}})
        EXPECT_EQ(panels::dos_era_year(c.two_digits), c.year) << c.two_digits;
}

}  // namespace
