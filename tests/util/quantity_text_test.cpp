// The size and date forms the panels, the status line and the Lisp
// built-ins share, and texts cut in the middle.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "util/dbcs.h"
#include "util/local_time.h"
#include "util/quantity_text.h"
#include "util/text_fit.h"

namespace {

struct SizeCase {
    std::uint64_t size;
    const char* text;
    const char* grouped;
};

// GoogleTest calls this to name the parameter in its output; otherwise it would print the raw
// bytes of the struct.
void PrintTo(const SizeCase& c, std::ostream* out) { *out << c.size; }

class SizeTexts : public ::testing::TestWithParam<SizeCase> {};

TEST_P(SizeTexts, HaveTheUnitTheirMagnitudeNeeds) {
    EXPECT_EQ(util::size_text(GetParam().size), GetParam().text);
    EXPECT_EQ(util::grouped_size_text(GetParam().size), GetParam().grouped);
    // The limit holds for the short form only; the grouped form grows with the number.
    EXPECT_LE(util::size_text(GetParam().size).size(), 6u) << "six columns at most";
}

// Sizes up to 999999 stay plain digits; above that the units are powers of 1024 and the digits are
// cut, not rounded: 1000000 / 1048576 = 0.9536 gives 0.953M. A unit ends before its number would
// need four digits: 1048575999 is just under 1000M and shows 999.9M, while one byte more moves on
// to 0.976G. The last row is the largest 64-bit value.
const SizeCase kSizeCases[] = {
    {0, "0", "0"},
    {999, "999", "999"},
    {1000, "1000", "1,000"},
    {999999, "999999", "999,999"},
    {1000000, "0.953M", "1,000,000"},
    {10485760, "10.00M", "10,485,760"},
    {104857600, "100.0M", "104,857,600"},
    {1048575999, "999.9M", "1,048,575,999"},
    {1048576000, "0.976G", "1,048,576,000"},
    {2147483648ULL, "2.000G", "2,147,483,648"},          // past the 31 bits of a Lisp integer
    {5000000000ULL, "4.656G", "5,000,000,000"},          // 5 GB
    {10737418240ULL, "10.00G", "10,737,418,240"},        // 10 GiB
    {1099511627776ULL, "1.000T", "1,099,511,627,776"},   // 1 TiB
    {1125899906842624ULL, "1.000P", "1,125,899,906,842,624"},
    {1152921504606846976ULL, "1.000E", "1,152,921,504,606,846,976"},
    {18446744073709551615ULL, "15.99E", "18,446,744,073,709,551,615"},
};

INSTANTIATE_TEST_SUITE_P(Util, SizeTexts, ::testing::ValuesIn(kSizeCases));

// The local date and time of a moment, as the tests' time zone has it.
util::LocalStamp local(std::time_t when) { return util::local_stamp(when); }

struct DateCase {
    const char* what;
    long long age;     // seconds before now
    const char* form;  // "hour" or "year": which the long form shows
};

void PrintTo(const DateCase& c, std::ostream* out) { *out << c.what; }

class DateTexts : public ::testing::TestWithParam<DateCase> {};

// A fixed moment stands in for the current time, so the cases give the same ages on every run.
constexpr std::time_t kNow = 1781000000;
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The expected text is built from the same local stamp that is passed in, so the test holds in any
// time zone. Stamp months count from 1, hence the - 1 for the name table.
TEST_P(DateTexts, ShowTheHourWithinHalfAYearElseTheYear) {
    std::time_t when = static_cast<std::time_t>(kNow - GetParam().age);
    util::LocalStamp stamp = local(when);
    char expected[40];
    if (std::string(GetParam().form) == "hour")
        std::snprintf(expected, sizeof expected, "%s %2d %02d:%02d", kMonths[stamp.month - 1], stamp.day, stamp.hour, stamp.minute);
    else
        std::snprintf(expected, sizeof expected, "%s %2d %5d", kMonths[stamp.month - 1], stamp.day, stamp.year);
    EXPECT_EQ(util::date_text(stamp, when, kNow), expected);
    // Both forms fill 3 + 1 + 2 + 1 + 5 = 12 columns: the year is padded to five to match the
    // width of hh:mm.
    EXPECT_EQ(util::date_text(stamp, when, kNow).size(), 12u);
}

// A negative age lies in the future: 1800 seconds ahead still counts as recent, 7200 does not. 150
// and 210 days stand on either side of the half year. The last age cancels kNow, which leaves a
// moment 173000000 seconds after 1970.
const DateCase kDateCases[] = {
    {"a minute ago", 60, "hour"},
    {"half an hour ahead (a clock a little off)", -1800, "hour"},
    {"two hours ahead", -7200, "year"},
    {"five months ago", 150LL * 86400, "hour"},
    {"seven months ago", 210LL * 86400, "year"},
    {"1975", kNow - 173000000LL, "year"},
};

INSTANTIATE_TEST_SUITE_P(Util, DateTexts, ::testing::ValuesIn(kDateCases));

TEST(DateTexts, FullFormAndBefore1970) {
    util::LocalStamp stamp{1975, 6, 15, 9, 5, 7};
    EXPECT_EQ(util::full_date_text(stamp), "1975-06-15 09:05:07");
    EXPECT_EQ(util::date_text(stamp, util::calendar_time(stamp), kNow), "Jun 15  1975");
    EXPECT_EQ(util::short_date_text(stamp, util::calendar_time(stamp), kNow), "  1975");
    // Month 0 means that there is no date; the text is then blank but keeps the 12 columns, and
    // the month must not be used to look up a name.
    util::LocalStamp unknown{1980, 0, 0, 0, 0, 0};
    EXPECT_EQ(util::date_text(unknown, 0, kNow), std::string(12, ' ')) << "an archive member without a date";
}

TEST(DateTexts, ShortFormShowsTheTimeOnTheDayOfNow) {
    util::LocalStamp today = local(kNow - 60);
    char expected[16];
    std::snprintf(expected, sizeof expected, " %02d:%02d", today.hour, today.minute);
    // Just after local midnight, a minute ago belongs to the day before and the time form does not
    // apply, so the check is left out then.
    if (today.day == local(kNow).day) {
        EXPECT_EQ(util::short_date_text(today, kNow - 60, kNow), expected);
    }
    // 90 days back is another day but within the half year, so the short form gives month and day,
    // again in six columns.
    util::LocalStamp months = local(kNow - 90LL * 86400);
    std::snprintf(expected, sizeof expected, "%s %2d", kMonths[months.month - 1], months.day);
    EXPECT_EQ(util::short_date_text(months, kNow - 90LL * 86400, kNow), expected);
}

TEST(LocalTime, NanosecondsArePinnedTo64Bits) {
    EXPECT_EQ(util::nanoseconds(1, 5), 1000000005);
    EXPECT_EQ(util::nanoseconds(-1, 0), -1000000000);
    // 2^40 seconds are about 1.1e21 nanoseconds, beyond the 9.2e18 a signed 64-bit number holds,
    // so the result stops at the maximum instead of wrapping.
    EXPECT_EQ(util::nanoseconds(1LL << 40, 0), INT64_MAX);
    util::LocalStamp stamp{1975, 6, 15, 12, 0, 0};
    EXPECT_EQ(util::local_stamp(util::calendar_time(stamp)), stamp);
}

struct FitCase {
    const char* text;
    int width;
    const char* fitted;
};

class MiddleCuts : public ::testing::TestWithParam<FitCase> {};

TEST_P(MiddleCuts, KeepStartAndEnd) {
    // Until the lead-byte table is filled, double-byte characters look like single bytes and the
    // last case could be cut inside a pair.
    util::nls_init();
    EXPECT_EQ(util::fit_middle(GetParam().text, GetParam().width), GetParam().fitted);
}

// In the second case the 20 columns are 13 of the head, one tilde and 6 of the tail. Width 1 has
// room for the tilde alone, width 0 for nothing.
const FitCase kFitCases[] = {
    {"/tmp/short", 20, "/tmp/short"},
    {"/home/user/projects/wex/build/tests", 20, "/home/user/pr~/tests"},
    {"abc", 0, ""},
    {"abc", 1, "~"},
    {"abc", 2, "a~"},
    {"ab\x93\xfa\x96\x7b", 5, "ab~\x96\x7b"},  // ab日本: the head stops before 日
};

INSTANTIATE_TEST_SUITE_P(Util, MiddleCuts, ::testing::ValuesIn(kFitCases));

}  // namespace
