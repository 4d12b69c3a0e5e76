// The five orders, their ties, and an invalid sort type.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "panels/directory.h"
#include "tests/panels/panel_fixture.h"
#include "util/encoding.h"

namespace paneltests {
namespace {

using panels::Directory;
using Names = std::vector<std::string>;

constexpr long long kThreeGigabytes = 3LL << 30;  // wraps negative as a 32-bit difference
constexpr std::time_t kYear1990 = 631152000;
constexpr std::time_t kYear2050 = 2524608000;  // its DOS date has the top bit set

struct SortCase {
    const char* what;
    int type;
    Names order;
};

void PrintTo(const SortCase& c, std::ostream* out) { *out << c.what; }

// One directory for all orders: upper and lower case, extensions, sizes
// and times chosen so that each order differs.
class SortTree : public ::testing::Test {
protected:
    void SetUp() override {
        dir.directory("Sub");
        dir.directory("#x");
        dir.file("makefile", 10, kYear1990 + 300);
        dir.file("a.c", kThreeGigabytes, kYear1990 + 100);
        dir.file("b.C", 1, kYear2050);
        dir.file("B.h", 10, kYear1990 + 200);
        dir.file("a.txt", 0, kYear1990 + 200);
    }
    TempDir dir;
};

class SortOrders : public SortTree, public ::testing::WithParamInterface<SortCase> {};

TEST_P(SortOrders, OrderEntries) {
    CwdGuard cwd;
    Directory panel(dir.path());
    panel.sort(GetParam().type);
    EXPECT_EQ(names(panel), GetParam().order);
    EXPECT_EQ(panel.sortType(), GetParam().type);
}

// Every order: ".." first (a directory named #x sorts below it), then the
// directories, then the files. The two directories carry the time of
// their making (now) and their own size, so they are left out of the time
// and length rows.
const SortCase kSortCases[] = {
    {"name: directories first, bytes", panels::ST_NAME,
     {"..", "#x", "Sub", "B.h", "a.c", "a.txt", "b.C", "makefile"}},
    {"name ignoring case", panels::ST_NAMEIGNORECASE,
     {"..", "#x", "Sub", "a.c", "a.txt", "b.C", "B.h", "makefile"}},
    {"extension, then name, ignoring case", panels::ST_EXTENSION,
     {"..", "#x", "Sub", "makefile", "a.c", "b.C", "B.h", "a.txt"}},
};

INSTANTIATE_TEST_SUITE_P(Directory, SortOrders, ::testing::ValuesIn(kSortCases));

Names files_only(Directory& panel) {
    Names all = names(panel);
    std::erase_if(all, [](const std::string& n) { return n == ".." || n == "Sub" || n == "#x"; });
    return all;
}

TEST_F(SortTree, TimeAndLengthCompareValuesThenNames) {
    Directory panel(dir.path());
    panel.sort(panels::ST_TIMESTAMP);
    EXPECT_EQ(files_only(panel), (Names{"a.c", "B.h", "a.txt", "makefile", "b.C"}))
        << "2050 is the newest; equal times go by bytes";
    panel.sort(panels::ST_LENGTH);
    EXPECT_EQ(files_only(panel), (Names{"a.txt", "b.C", "B.h", "makefile", "a.c"}))
        << "3 GB is the largest; equal sizes go by bytes";
}

TEST_F(SortTree, DotDotAndDirectoriesLeadInTimeAndLengthOrdersToo) {
    Directory panel(dir.path());
    for (int type : {panels::ST_TIMESTAMP, panels::ST_LENGTH}) {
        panel.sort(type);
        Names all = names(panel);
        ASSERT_EQ(all.size(), 8u);
        EXPECT_EQ(all[0], "..") << type;
        EXPECT_EQ(Names(all.begin() + 1, all.begin() + 3), (Names{"#x", "Sub"})) << type;
    }
}

// Backwards within each group; ".." and the directories still lead.
TEST_F(SortTree, ReversedOrdersKeepTheGroups) {
    Directory panel(dir.path());
    panel.chooseOrder(panels::ST_NAME, true);
    EXPECT_EQ(names(panel), (Names{"..", "Sub", "#x", "makefile", "b.C", "a.txt", "a.c", "B.h"}));
    panel.chooseOrder(panels::ST_LENGTH, true);
    EXPECT_EQ(files_only(panel), (Names{"a.c", "makefile", "B.h", "b.C", "a.txt"}));
    EXPECT_TRUE(panel.order().reversed);
    EXPECT_TRUE(panel.order().chosen);
    panel.chooseOrder(panels::ST_LENGTH, false);
    EXPECT_EQ(files_only(panel), (Names{"a.txt", "b.C", "B.h", "makefile", "a.c"}));
}

// A second apart, and a few nanoseconds apart: the whole modification
// time decides (packed times had two-second steps).
TEST(DirectorySort, TimeOrderUsesTheWholeModificationTime) {
    TempDir dir;
    const std::time_t base = 1700000000;  // an even second
    dir.file("later-second", 0, base + 1);
    dir.file("first", 0, base);
    dir.file("nanos", 0, base);
    struct timespec times[2] = {{base, 500}, {base, 500}};
    ASSERT_EQ(utimensat(AT_FDCWD, dir.at("nanos").c_str(), times, 0), 0);
    Directory panel(dir.path());
    panel.sort(panels::ST_TIMESTAMP);
    EXPECT_EQ(names(panel), (Names{"..", "first", "nanos", "later-second"}));
}

// Names alike in their first eight bytes (the sort compares those first)
// and bytes above 0x7F, which count unsigned.
TEST(DirectorySort, LongCommonBeginnings) {
    TempDir dir;
    const std::string katakana = util::to_internal("abcdefgh\u30A2");
    for (const char* name : {"abcdefgh2", "abcdefgh", "ABCDEFGH3", "abcdefgh10", "abcdefg", "abcdefgh\u30A2"})
        dir.file(name);
    dir.directory("abcdefgh-dir");
    const struct {
        int type;
        Names order;
    } cases[] = {
        {panels::ST_NAME,
         {"..", "abcdefgh-dir", "ABCDEFGH3", "abcdefg", "abcdefgh", "abcdefgh10", "abcdefgh2", katakana}},
        {panels::ST_NAMEIGNORECASE,
         {"..", "abcdefgh-dir", "abcdefg", "abcdefgh", "abcdefgh10", "abcdefgh2", "ABCDEFGH3", katakana}},
    };
    Directory panel(dir.path());
    for (const auto& c : cases) {
        panel.sort(panels::ST_LENGTH);  // another order first
        panel.sort(c.type);
        EXPECT_EQ(names(panel), c.order) << c.type;
    }
}

TEST(DirectorySort, EqualKeysKeepTheListOrder) {
    TempDir dir;
    dir.file("A.c", 5);
    dir.file("a.c", 1);
    Directory panel(dir.path());
    panel.sort(panels::ST_NAME);
    panel.sort(panels::ST_EXTENSION);
    EXPECT_EQ(names(panel), (Names{"..", "A.c", "a.c"}));
    panel.sort(panels::ST_LENGTH);
    panel.sort(panels::ST_EXTENSION);
    EXPECT_EQ(names(panel), (Names{"..", "a.c", "A.c"}));
    panel.sort(panels::ST_NAMEIGNORECASE);
    EXPECT_EQ(names(panel), (Names{"..", "a.c", "A.c"}));
}

class InvalidSort : public PanelLispTest {};

TEST_F(InvalidSort, IsReportedRememberedAndReportedAgainOnReload) {
    TempDir dir;
    for (const char* name : {"c", "a", "b"}) dir.file(name);
    run("(defun decide-file-color (name attr) nil)");
    Directory panel(dir.path(), *hooks);
    panel.sort(panels::ST_LENGTH);
    Names before = names(panel);
    panel.sort(7);
    EXPECT_EQ(messages(), "Directory::sort() : invalid sort type.\n");
    EXPECT_EQ(names(panel), before);
    EXPECT_EQ(panel.sortType(), 7);
    panel.reload();
    EXPECT_EQ(messages(), "Directory::sort() : invalid sort type.\n");
    EXPECT_EQ(panel.sortType(), 7);
    panel.sort(-1);
    EXPECT_EQ(messages(), "Directory::sort() : invalid sort type.\n");
}

TEST(DirectorySort, ManyEntries) {
    TempDir dir;
    constexpr int kFiles = 3000;
    for (int i = kFiles; i >= 1; --i) dir.file("f" + std::to_string(i), i % 7);
    Directory panel(dir.path());
    ASSERT_EQ(panel.getNumberOfFiles(), kFiles + 1);
    EXPECT_EQ(panel.getNth(1)->getName(), "f1");
    EXPECT_EQ(panel.getNth(kFiles)->getName(), "f999");
    panel.sort(panels::ST_LENGTH);
    for (int i = 1; i < kFiles; ++i) {
        const panels::FileEntry& a = *panel.getNth(i);
        const panels::FileEntry& b = *panel.getNth(i + 1);
        ASSERT_TRUE(a.getSize() < b.getSize() || (a.getSize() == b.getSize() && a.getName() < b.getName()))
            << a.getName() << " before " << b.getName();
    }
}

}  // namespace
}  // namespace paneltests
