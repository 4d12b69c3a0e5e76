// The row text of one entry, and the ways an entry is made.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "panels/file_entry.h"
#include "util/dbcs.h"
#include "util/local_time.h"
#include "tests/panels/panel_fixture.h"

namespace paneltests {
namespace {

using panels::A_ARCHIVE;
using panels::A_DIR;
using panels::A_HIDDEN;
using panels::A_RONLY;
using panels::A_SYSTEM;
using panels::FileEntry;

// Checks the text painted for one directory entry and the ways an entry is built. Dates are packed
// with the year since 1980 in the top seven bits, the month in four and the day in five. The first
// tests read the fixed-column text from line_of, whose date column depends on the start-up time,
// so their dates are computed from it. The later ones call makeRow, which takes a layout chosen
// for the width and the time to treat as now.
std::uint16_t pack_date(int year, int month, int day) {
    return static_cast<std::uint16_t>((year - 1980) << 9 | month << 5 | day);
}

// The date `months` months before the start-up month (negative: after),
// on the given day.
std::uint16_t months_before(int months, int day) {
    // Months are counted with tm_mon's 0 to 11, so a step back can cross the year: January 2027
    // less one is 2027 * 12 + 0 - 1 = 24323, which gives year 2026 and month 11 + 1 = 12. The day
    // is not fitted to the length of the month.
    const std::tm& now = panels::startup_time();
    int index = (now.tm_year + 1900) * 12 + now.tm_mon - months;
    return pack_date(index / 12, index % 12 + 1, day);
}

int startup_year() { return panels::startup_time().tm_year + 1900; }
int startup_day() { return panels::startup_time().tm_mday; }
// A day of the start-up month that is not the start-up day.
int other_day() { return startup_day() == 1 ? 2 : 1; }

std::string day_text(int day) { return (day < 10 ? " " : "") + std::to_string(day); }
// The month has to be 1 to 12, since the name is looked up unchecked at month - 1. expected_date
// calls this just for dates from months_before, which keeps to that range.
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

// Digits are cut, not rounded: 1000000 / 1048576 = 0.9536... shows 0.953M, and one byte under 10 M
// shows 9.999M. Units are powers of 1024, yet G takes over at 1000 M: 1048576000 bytes become 1000
// / 1024 = 0.976G.
const SizeCase kSizeCases[] = {
    {0, "     0 "},
    {999999, "999999 "},
    {1000000, "0.953M "},  // the first threshold is a decimal million
    {1048576, "1.000M "},
    {10485759, "9.999M "},
    {10485760, "10.00M "},
    {104857599, "99.99M "},
    {104857600, "100.0M "},
    {1048575999, "999.9M "},
    {1048576000, "0.976G "},             // a unit takes over where four digits would be needed
    {4294967297LL, "4.000G "},           // past 32 bits
    {5000000000LL, "4.656G "},
    {5LL * 1073741824 + 524288, "5.000G "},
    {10737418240LL, "10.00G "},
    {1099511627776LL, "1.000T "},
    {1125899906842624LL, "1.000P "},
    {0x7FFFFFFFFFFFFFFFLL, "7.999E "},   // the largest size a file can have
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

// The three forms are each seven columns wide. The start-up day itself gives the time, a literal
// 09:05 because WholeLine packs that time; 0 to 6 months back gives month and day; older or later
// dates give the year. Twelve months back on the same day falls in the last group, so matching day
// and month alone is not enough for the time.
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

// The attribute columns are the mark, d or -, r, w, x, a, h, s and a blank. Read-only turns w into
// -, and x stands for a directory or a name ending in lower-case .exe or .cmd, which also gets a
// '*'. A directory takes '/' even when it is named .exe.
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

// Counted in months, month 13 of last year equals January of this year and month 0 equals last
// December, so a check on the distance alone would let them through to a table of twelve names.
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

// The packed date can't hold 1975, as its years start at 1980, so the row has to take the year
// from elsewhere in the entry.
TEST(FileEntryLine, YearsBefore1980AreShownAsTheyAre) {
    FileEntry entry("old", 0, 1975, 6, 15, 12, 0, 0, A_ARCHIVE);
    EXPECT_EQ(line_of(entry).substr(16, 7), "  1975 ");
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

// 2050 is stored as 70, which sets the top bit of the 32-bit value, while 2043, stored as 63, is
// the last year without it. A signed comparison would put 2050 first.
TEST(FileEntryMaking, LaterDateTimesCompareLarger) {
    FileEntry earlier("a", 0, 2043, 12, 31, 23, 59, 58, 0);
    FileEntry later("b", 0, 2050, 1, 1, 0, 0, 0, 0);
    EXPECT_LT(earlier.getTime(), later.getTime());
}

}  // namespace
}  // namespace paneltests

namespace paneltests {
namespace {

// The columns a row keeps for its width: everything while the name keeps
// twelve columns, then the attributes go, the long date becomes short, the
// date goes, the size goes.
struct LayoutCase {
    int width;
    bool attributes;
    bool size;
    int date;
    int name;
};

class RowLayouts : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(RowLayouts, LeaveTheNameAtLeastTwelveColumns) {
    const LayoutCase& c = GetParam();
    panels::RowLayout layout = panels::row_layout(c.width);
    EXPECT_EQ(layout.attributes, c.attributes) << c.width;
    EXPECT_EQ(layout.size, c.size) << c.width;
    EXPECT_EQ(layout.date, c.date) << c.width;
    EXPECT_EQ(layout.name, c.name) << c.width;
}

// A row starts with the mark column; attributes take 8 more with their blank, the size 7 and the
// date 13 or 7. At width 41 that leaves 41 - 1 - 8 - 7 - 13 = 12 for the name; at 40 it would
// leave 11, so the attributes go and the name gets 19.
const LayoutCase kLayoutCases[] = {
    {99, true, true, 12, 70},   // a panel of a 200-column screen
    {41, true, true, 12, 12},
    {40, false, true, 12, 19},  // 80 columns lose the attributes
    {39, false, true, 12, 18},
    {33, false, true, 12, 12},
    {32, false, true, 6, 17},
    {29, false, true, 6, 14},   // 60 columns: the short date
    {27, false, true, 6, 12},
    {26, false, true, 0, 18},
    {20, false, true, 0, 12},
    {19, false, false, 0, 18},
    {1, false, false, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Widths, RowLayouts, ::testing::ValuesIn(kLayoutCases));

constexpr std::time_t kNow = 1781000000;  // 2026-06-09

std::string row(const FileEntry& entry, int width, std::time_t now = kNow) {
    std::string text;
    entry.makeRow(text, panels::row_layout(width), now);
    return text;
}

util::FileTime at(std::time_t seconds) { return {seconds * 1000000000LL, util::local_stamp(seconds)}; }

TEST(FileEntryRow, IsExactlyAsWideAsItsLayout) {
    FileEntry entry("notes.txt", 5000000000LL, A_ARCHIVE, at(kNow - 3600));
    for (int width : {1, 12, 19, 20, 27, 33, 39, 40, 80, 99}) EXPECT_EQ(row(entry, width).size(), static_cast<std::size_t>(width)) << width;
}

TEST(FileEntryRow, ColumnsOfAWideRow) {
    util::LocalStamp recent = util::local_stamp(kNow - 3600);
    char date[32];
    // Day and hour come from local_stamp as they depend on the time zone; "Jun" can stay fixed,
    // for no zone moves 9 June out of the month. The date takes 12 columns, and the name gets 50 -
    // 29 = 21.
    std::snprintf(date, sizeof date, "%s %2d %02d:%02d", "Jun", recent.day, recent.hour, recent.minute);
    FileEntry entry("notes.txt", 5000000000LL, A_ARCHIVE, at(kNow - 3600));
    entry.setMark(1);
    std::string name = "notes.txt";
    name.resize(21, ' ');
    EXPECT_EQ(row(entry, 50), std::string("@-rw-a-- 4.656G ") + date + " " + name);
}

// Older than six months, or before 1970: the day and the year.
TEST(FileEntryRow, OldFilesShowTheirDayAndYear) {
    FileEntry old("old", 0, A_ARCHIVE, at(kNow - 200 * 86400));
    util::LocalStamp stamp = util::local_stamp(kNow - 200 * 86400);
    // The search leaves out the month and begins at the day's first digit, so the padding before a
    // one-digit day doesn't matter.
    EXPECT_NE(row(old, 40).find(std::to_string(stamp.day) + "  " + std::to_string(stamp.year) + " old"), std::string::npos)
        << row(old, 40);
    FileEntry ancient("ancient", 0, 1975, 3, 5, 10, 0, 0, A_ARCHIVE);
    EXPECT_NE(row(ancient, 40).find("Mar  5  1975 ancient"), std::string::npos) << row(ancient, 40);
}

// A name longer than its columns keeps its start and its end around a
// '~', never half a double-byte character; directories keep their '/'.
struct CutCase {
    const char* name;
    unsigned attribute;
    int name_columns;
    const char* shown;
};

class NameCuts : public ::testing::TestWithParam<CutCase> {};

TEST_P(NameCuts, CarryAMark) {
    util::nls_init();
    const CutCase& c = GetParam();
    FileEntry entry(c.name, 1, c.attribute, at(kNow));
    panels::RowLayout layout{false, false, 0, c.name_columns};
    std::string text;
    entry.makeRow(text, layout, kNow);
    std::string shown = c.shown;
    shown.resize(static_cast<std::size_t>(c.name_columns), ' ');
    EXPECT_EQ(text, " " + shown);
}

// Of the columns left beside the '~' the end gets a third, rounded down, and the start the rest:
// 15 columns leave 14, so 10 at the start and 4 at the end. A directory's '/' counts as part of
// the end. In the eight-column case the start's share is 5 bytes, which would split the third
// character, so it keeps 4 and the row is filled up with a blank.
const CutCase kCutCases[] = {
    {"file with spaces", A_ARCHIVE, 16, "file with spaces"},
    {"file with spaces", A_ARCHIVE, 15, "file with ~aces"},
    {"file with spaces", A_ARCHIVE, 10, "file w~ces"},
    {"a-long-directory", A_DIR, 12, "a-long-d~ry/"},
    {"\x83\x66\x83\x42\x83\x8c\x83\x4e\x83\x67\x83\x8a", A_ARCHIVE, 9,  // ディレクトリ
     "\x83\x66\x83\x42\x83\x8c~\x83\x8a"},
    {"\x83\x66\x83\x42\x83\x8c\x83\x4e\x83\x67\x83\x8a", A_ARCHIVE, 8,  // no half character
     "\x83\x66\x83\x42~\x83\x8a"},
    {"x", A_ARCHIVE, 1, "x"},
    {"xy", A_ARCHIVE, 1, "~"},
};

INSTANTIATE_TEST_SUITE_P(FileEntryRow, NameCuts, ::testing::ValuesIn(kCutCases));

}  // namespace
}  // namespace paneltests
