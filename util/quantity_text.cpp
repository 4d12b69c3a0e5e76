#include "util/quantity_text.h"

#include <cinttypes>
#include <cstdio>

namespace util {

namespace {

constexpr const char* kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::time_t kHalfYear = 183 * 24 * 3600;
constexpr std::time_t kHour = 3600;
constexpr char kUnits[] = "MGTPE";

const char* month_name(const LocalStamp& stamp) {
    return stamp.month >= 1 && stamp.month <= 12 ? kMonthNames[stamp.month - 1] : "???";
}

// Within the six months before now, or at most an hour ahead of it (a
// clock a little off), a time shows its hour; anything else its year.
bool recent(std::time_t when, std::time_t now) { return when <= now + kHour && now - when < kHalfYear; }

}  // namespace

std::string size_text(std::uint64_t size) {
    char text[64];
    if (size < 1000000) {
        std::snprintf(text, sizeof text, "%" PRIu64, size);
        return text;
    }
    // The unit whose count has at most three digits before the point.
    int unit = 0;
    std::uint64_t scale = std::uint64_t{1} << 20;
    while (unit < 4 && size / scale >= 1000) {
        ++unit;
        scale <<= 10;
    }
    std::uint64_t whole = size / scale;
    std::uint64_t rest = size % scale;
    // rest * 1000 cannot overflow: rest < 2^60 only for the exbibyte, where
    // it is scaled down first.
    auto fraction = [&](std::uint64_t parts) {
        return scale > (std::uint64_t{1} << 50) ? (rest >> 20) * parts / (scale >> 20) : rest * parts / scale;
    };
    char letter = kUnits[unit];
    if (whole < 10) std::snprintf(text, sizeof text, "%" PRIu64 ".%03" PRIu64 "%c", whole, fraction(1000), letter);
    else if (whole < 100) std::snprintf(text, sizeof text, "%" PRIu64 ".%02" PRIu64 "%c", whole, fraction(100), letter);
    else std::snprintf(text, sizeof text, "%" PRIu64 ".%01" PRIu64 "%c", whole, fraction(10), letter);
    return text;
}

std::string grouped_size_text(std::uint64_t size) {
    std::string digits = std::to_string(size);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

std::string date_text(const LocalStamp& stamp, std::time_t when, std::time_t now) {
    if (stamp.month == 0) return std::string(12, ' ');
    char text[40];
    if (recent(when, now))
        std::snprintf(text, sizeof text, "%s %2d %02d:%02d", month_name(stamp), stamp.day, stamp.hour, stamp.minute);
    else
        std::snprintf(text, sizeof text, "%s %2d %5d", month_name(stamp), stamp.day, stamp.year);
    return text;
}

std::string short_date_text(const LocalStamp& stamp, std::time_t when, std::time_t now) {
    if (stamp.month == 0) return std::string(6, ' ');
    // Rows of one picture share their now: the conversion is made once.
    static std::time_t converted = 0;
    static LocalStamp today = local_stamp(0);
    if (now != converted) {
        today = local_stamp(now);
        converted = now;
    }
    char text[40];
    if (stamp.year == today.year && stamp.month == today.month && stamp.day == today.day)
        std::snprintf(text, sizeof text, " %02d:%02d", stamp.hour, stamp.minute);
    else if (recent(when, now))
        std::snprintf(text, sizeof text, "%s %2d", month_name(stamp), stamp.day);
    else
        std::snprintf(text, sizeof text, "%6d", stamp.year);
    return text;
}

std::string full_date_text(const LocalStamp& stamp) {
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", stamp.year, stamp.month, stamp.day, stamp.hour,
                  stamp.minute, stamp.second);
    return text;
}

}  // namespace util
