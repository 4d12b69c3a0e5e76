// The row text of one entry, and the ways an entry is made.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "panels/file_entry.h"
#include "tests/panels/panel_fixture.h"

namespace paneltests {
namespace {

using panels::A_ARCHIVE;
using panels::A_DIR;
using panels::A_HIDDEN;
using panels::A_RONLY;
using panels::A_SYSTEM;
using panels::FileEntry;

std::uint16_t pack_date(int year, int month, int day) {
    return static_cast<std::uint16_t>((year - 1980) << 9 | month << 5 | day);
}

// The date `months` months before the start-up month (negative: after),
// on the given day.
std::uint16_t months_before(int months, int day) {
    const std::tm& now = panels::startup_time();
    int index = (now.tm_year + 1900) * 12 + now.tm_mon - months;
    return pack_date(index / 12, index % 12 + 1, day);
}

int startup_year() { return panels::startup_time().tm_year + 1900; }
int startup_day() { return panels::startup_time().tm_mday; }
// A day of the start-up month that is not the start-up day.
int other_day() { return startup_day() == 1 ? 2 : 1; }

std::string day_text(int day) { return (day < 10 ? " " : "") + std::to_string(day); }
std::string month_name(std::uint16_t date) {
    static const char* const names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return names[(date >> 5 & 0x0F) - 1];
}

const std::uint16_t kOldDate = pack_date(1995, 7, 14);  // shows the year 1995

// Sizes: columns 9..15, whatever length the text has.
struct SizeCase {
    long long size;
    const char* columns;  // columns 9..15
};

void PrintTo(const SizeCase& c, std::ostream* out) { *out << c.size; }

class SizeColumn : public ::testing::TestWithParam<SizeCase> {};

TEST_P(SizeColumn, FollowsTheThresholds) {
    FileEntry entry("f", GetParam().size, A_ARCHIVE, kOldDate, 0);
    std::string line = line_of(entry);
    EXPECT_EQ(line.substr(9, 7), GetParam().columns);
    EXPECT_EQ(line.substr(16, 7), "  1995 ") << "the date column always starts at 16";
    EXPECT_EQ(line.substr(23, 3), "f  ");
}

const SizeCase kSizeCases[] = {
    {0, "     0 "},
    {999999, "999999 "},
    {1000000, "0.953M "},  // the first threshold is a decimal million
    {1048576, "1.000M "},
    {10485759, "9.999M "},
    {10485760, "10.00M "},
    {104857599, "99.99M "},
    {104857600, "100.0M "},
    {1048576000, "1000.0M"},             // eight characters; the date overwrites the blank
    {4294967297LL, "4096.0M"},           // past 32 bits
    {5LL * 1073741824 + 524288, "5120.5M"},
    {1099511627776LL, "1048576"},        // the last form goes on upward
    {-5, "     0 "},                     // a size no file has shows as empty
};

INSTANTIATE_TEST_SUITE_P(FileEntry, SizeColumn, ::testing::ValuesIn(kSizeCases));

// Whole rows: mark, attributes, size, date, name and suffix.
struct LineCase {
    const char* what;
    const char* name;
    unsigned attribute;
    int marked;
    int months_ago;  // date: this many months before start-up; 99: kOldDate
    bool start_day;  // on the start-up day (else another day)
    const char* attributes;  // columns 0..8
    const char* name_column; // from column 23
};

void PrintTo(const LineCase& c, std::ostream* out) { *out << c.what; }

class WholeLine : public ::testing::TestWithParam<LineCase> {};

std::string expected_date(const LineCase& c, std::uint16_t date) {
    if (c.months_ago == 0 && c.start_day) return " 09:05 ";
    if (c.months_ago >= 0 && c.months_ago <= 6) return month_name(date) + " " + day_text(date & 0x1F) + " ";
    return "  " + std::to_string((date >> 9) + 1980) + " ";
}

TEST_P(WholeLine, IsLaidOutInFixedColumns) {
    const LineCase& c = GetParam();
    std::uint16_t date = c.months_ago == 99 ? kOldDate
                                            : months_before(c.months_ago, c.start_day ? startup_day() : other_day());
    std::uint16_t time = 9 << 11 | 5 << 5 | 7;
    FileEntry entry(c.name, 1234, c.attribute, date, time);
    entry.setMark(c.marked);
    std::string expected = std::string(c.attributes) + "  1234 " + expected_date(c, date) + c.name_column + " ";
    std::string line = line_of(entry);
    EXPECT_EQ(line.substr(0, expected.size()), expected);
    EXPECT_EQ(line.size(), 299u);
    EXPECT_EQ(line.find_first_not_of(' ', expected.size()), std::string::npos) << "the caller's blanks stay";
}

const LineCase kLineCases[] = {
    {"plain file, today", "notes.txt", A_ARCHIVE, 0, 0, true, " -rw-a-- ", "notes.txt"},
    {"another day of the start-up month", "notes.txt", A_ARCHIVE, 0, 0, false, " -rw-a-- ", "notes.txt"},
    {"six months back", "notes.txt", A_ARCHIVE, 0, 6, true, " -rw-a-- ", "notes.txt"},
    {"seven months back", "notes.txt", A_ARCHIVE, 0, 7, true, " -rw-a-- ", "notes.txt"},
    {"the start-up day a year ago", "notes.txt", A_ARCHIVE, 0, 12, true, " -rw-a-- ", "notes.txt"},
    {"a later month", "notes.txt", A_ARCHIVE, 0, -1, true, " -rw-a-- ", "notes.txt"},
    {"read-only hidden system", "io.sys", A_RONLY | A_HIDDEN | A_SYSTEM | A_ARCHIVE, 0, 99, false, " -r--ahs ",
     "io.sys"},
    {"directory", "src", A_DIR, 0, 99, false, " drwx--- ", "src/"},
    {"directory named .exe", "tools.exe", A_DIR, 0, 99, false, " drwx--- ", "tools.exe/"},
    {"lower-case .exe runs", "run.exe", A_ARCHIVE, 0, 99, false, " -rwxa-- ", "run.exe*"},
    {"lower-case .cmd runs", "go.cmd", 0, 0, 99, false, " -rwx--- ", "go.cmd*"},
    {"upper-case .EXE does not", "RUN.EXE", A_ARCHIVE, 0, 99, false, " -rw-a-- ", "RUN.EXE"},
    {"only the last dot counts", "a.exe.txt", 0, 0, 99, false, " -rw---- ", "a.exe.txt"},
    {"marked", "notes.txt", A_ARCHIVE, 1, 99, false, "@-rw-a-- ", "notes.txt"},
};

INSTANTIATE_TEST_SUITE_P(FileEntry, WholeLine, ::testing::ValuesIn(kLineCases));

TEST(FileEntryLine, TimeOfDayHasLeadingZeros) {
    FileEntry entry("t", 0, 0, months_before(0, startup_day()), 9 << 11 | 5 << 5);
    EXPECT_EQ(line_of(entry).substr(16, 7), " 09:05 ");
}

TEST(FileEntryLine, MonthsOutsideOneToTwelveShowTheYear) {
    // Month 13 of last year and month 0 of this year fall inside the
    // six-month window for some start-up months; there is no name for them.
    std::uint16_t thirteen = static_cast<std::uint16_t>((startup_year() - 1 - 1980) << 9 | 13 << 5 | 3);
    std::uint16_t zero = static_cast<std::uint16_t>((startup_year() - 1980) << 9 | 0 << 5 | 3);
    EXPECT_EQ(line_of(FileEntry("x", 0, 0, thirteen, 0)).substr(16, 7), "  " + std::to_string(startup_year() - 1) + " ");
    EXPECT_EQ(line_of(FileEntry("x", 0, 0, zero, 0)).substr(16, 7), "  " + std::to_string(startup_year()) + " ");
}

TEST(FileEntryLine, LongNamesGrowTheLineInsteadOfBeingCut) {
    std::string name(400, 'n');
    std::string line = line_of(FileEntry(name, 1, A_DIR, kOldDate, 0));
    EXPECT_EQ(line.substr(23), name + "/ ");
}

TEST(FileEntryLine, StartupTimeIsTakenOnce) {
    const std::tm& first = panels::startup_time();
    EXPECT_EQ(&first, &panels::startup_time());
    EXPECT_GE(first.tm_year + 1900, 2020);
}

TEST(FileEntryMaking, SeparateFieldsArePacked) {
    FileEntry member("lib/sub/a.c", 13, 1996, 3, 5, 16, 55, 31, A_ARCHIVE);
    std::uint32_t date = 16 << 9 | 3 << 5 | 5;
    std::uint32_t time = 16 << 11 | 55 << 5 | 15;  // seconds halved, truncated
    EXPECT_EQ(member.getTime(), date << 16 | time);
    EXPECT_EQ(member.getName(), "lib/sub/a.c");
    EXPECT_EQ(member.getSize(), 13);
    EXPECT_EQ(member.getAttribute(), A_ARCHIVE);
    EXPECT_EQ(member.isMarked(), 0);
    EXPECT_EQ(member.foreground, 7);
    EXPECT_EQ(member.background, 0);

    // Out-of-range fields are masked, years pinned to what 7 bits hold.
    EXPECT_EQ(FileEntry("x", 0, 1975, 17, 33, 0, 0, 0, 0).getTime() >> 16, 0u << 9 | 1u << 5 | 1u);
    EXPECT_EQ(FileEntry("x", 0, 2300, 1, 1, 0, 0, 0, 0).getTime() >> 25, 127u);
}

TEST(FileEntryMaking, CopyKeepsTheLastComponentAndTheFields) {
    FileEntry member("lib/sub/a.c", 5000000000LL, 1996, 3, 5, 16, 55, 31, A_ARCHIVE | A_RONLY);
    member.setMark(1);
    member.foreground = 12;
    FileEntry copy = FileEntry::copy_last_component(member);
    EXPECT_EQ(copy.getName(), "a.c");
    EXPECT_EQ(copy.getSize(), 5000000000LL);
    EXPECT_EQ(copy.getTime(), member.getTime());
    EXPECT_EQ(copy.getAttribute(), member.getAttribute());
    EXPECT_EQ(copy.isMarked(), 0);
    EXPECT_EQ(copy.foreground, 7);
    EXPECT_EQ(FileEntry::copy_last_component(FileEntry("plain", 0, 0, 0, 0)).getName(), "plain");
    EXPECT_EQ(FileEntry::copy_last_component(FileEntry("dir/", 0, 0, 0, 0)).getName(), "");
}

TEST(FileEntryMaking, LaterDateTimesCompareLarger) {
    FileEntry earlier("a", 0, 2043, 12, 31, 23, 59, 58, 0);
    FileEntry later("b", 0, 2050, 1, 1, 0, 0, 0, 0);
    EXPECT_LT(earlier.getTime(), later.getTime());
}

}  // namespace
}  // namespace paneltests
