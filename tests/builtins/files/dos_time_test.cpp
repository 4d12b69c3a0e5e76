// DOS-packed local times.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "util/dos_time.h"

namespace filetests {
namespace {

// Runs a test in a fixed time zone and puts the old one back.
class ZoneGuard {
public:
    explicit ZoneGuard(const char* zone) {
        // Copies the old value, because setenv may invalidate the string getenv returned.
        if (const char* old = std::getenv("TZ")) saved_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ZoneGuard() {
        // An empty optional means TZ was not set at all, which differs from being set to an empty
        // text.
        if (saved_) setenv("TZ", saved_->c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> saved_;
};

struct Case {
    const char* zone;
    long long seconds;
    unsigned date;
    unsigned time;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.zone << " " << c.seconds; }

class DosTimeTable : public ::testing::TestWithParam<Case> {};

TEST_P(DosTimeTable, PacksLocalTime) {
    const Case& c = GetParam();
    // Must be in place before the conversion, which depends on the zone.
    ZoneGuard zone(c.zone);
    util::DosTimestamp stamp = util::dos_timestamp(static_cast<std::time_t>(c.seconds));
    EXPECT_EQ(stamp.date, c.date);
    EXPECT_EQ(stamp.time, c.time);
    EXPECT_EQ(stamp.combined(), c.date << 16 | c.time);
}

// The date word is (year - 1980) << 9 | month << 5 | day, the time word hour << 11 | minute << 5 |
// second / 2. For 1735689599, which is 2024-12-31 23:59:59, that gives year 44 and seconds 59 / 2
// = 29.
const Case kDosTimeCases[] = {
    {"UTC0", 634608000, 10 << 9 | 2 << 5 | 10, 0},                              // 1990-02-10 00:00:00
    {"JST-9", 634608000, 10 << 9 | 2 << 5 | 10, 9 << 11},                       // the same moment in Tokyo
    {"UTC0", 1735689599, 44 << 9 | 12 << 5 | 31, 23 << 11 | 59 << 5 | 29},      // seconds halved
    {"UTC0", 172067410, 0 << 9 | 6 << 5 | 15, 12 << 11 | 30 << 5 | 5},          // 1975 counts as 1980
    {"UTC0", 0, 1 << 5 | 1, 0},                                                 // 1970-01-01
    {"UTC0", 7258118400, 127 << 9 | 1 << 5 | 1, 0},                             // 2200 pinned to 2107
};

INSTANTIATE_TEST_SUITE_P(DosTime, DosTimeTable, ::testing::ValuesIn(kDosTimeCases));

TEST(DosTime, LeapSecondStillFitsAndLaterStampsCompareLarger) {
    std::tm leap{};
    leap.tm_year = 2016 - 1900;
    leap.tm_mon = 11;
    leap.tm_mday = 31;
    leap.tm_hour = 23;
    leap.tm_min = 59;
    leap.tm_sec = 60;
    util::DosTimestamp stamp = util::pack_dos_timestamp(leap);
    EXPECT_EQ(stamp.time & 0x1F, 30u);
    EXPECT_EQ(stamp.time >> 5 & 0x3F, 59u);
    ZoneGuard zone("UTC0");
    // Crossing into 2025, the time word falls to 0 while the year field goes from 44 to 45; the
    // date in the upper half decides the comparison.
    EXPECT_LT(util::dos_timestamp(1735689598).combined(), util::dos_timestamp(1735689600).combined());
}

}  // namespace
}  // namespace filetests
