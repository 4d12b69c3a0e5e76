#include "util/quantity_text.h"

#include <utility>

namespace util {

namespace {

constexpr const char* kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::time_t kHalfYear = 183 * 24 * 3600;
constexpr std::time_t kHour = 3600;
constexpr char kUnits[] = "MGTPE";

// Digits without the formatter: the panels and the status line format a
// date and a size for every row they draw.
void append_number(std::string& out, std::uint64_t value, int width = 0, char pad = ' ') {
    char digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    for (int i = n; i < width; ++i) out += pad;
    while (n > 0) out += digits[--n];
}

void append_signed(std::string& out, int value, int width, char pad) {
    if (value >= 0) {
        append_number(out, static_cast<std::uint64_t>(value), width, pad);
        return;
    }
    std::string magnitude = "-";
    append_number(magnitude, static_cast<std::uint64_t>(-static_cast<long long>(value)));
    for (int i = static_cast<int>(magnitude.size()); i < width; ++i) out += pad;
    out += magnitude;
}

const char* month_name(const LocalStamp& stamp) {
    return stamp.month >= 1 && stamp.month <= 12 ? kMonthNames[stamp.month - 1] : "???";
}

// Within the six months before now, or at most an hour ahead of it (a
// clock a little off), a time shows its hour; anything else its year.
bool recent(std::time_t when, std::time_t now) { return when <= now + kHour && now - when < kHalfYear; }

}  // namespace

std::string size_text(std::uint64_t size) {
    std::string text;
    if (size < 1000000) {
        append_number(text, size);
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
    int decimals = whole < 10 ? 3 : whole < 100 ? 2 : 1;
    std::uint64_t parts = decimals == 3 ? 1000 : decimals == 2 ? 100 : 10;
    // rest * parts cannot overflow: for the exbibyte, rest is scaled down first.
    std::uint64_t fraction =
        scale > (std::uint64_t{1} << 50) ? (rest >> 20) * parts / (scale >> 20) : rest * parts / scale;
    append_number(text, whole);
    text += '.';
    append_number(text, fraction, decimals, '0');
    text += kUnits[unit];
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
    std::string text = month_name(stamp);
    text += ' ';
    append_number(text, stamp.day, 2);
    text += ' ';
    if (recent(when, now)) {
        append_number(text, stamp.hour, 2, '0');
        text += ':';
        append_number(text, stamp.minute, 2, '0');
    } else {
        append_signed(text, stamp.year, 5, ' ');
    }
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
    std::string text;
    if (stamp.year == today.year && stamp.month == today.month && stamp.day == today.day) {
        text += ' ';
        append_number(text, stamp.hour, 2, '0');
        text += ':';
        append_number(text, stamp.minute, 2, '0');
    } else if (recent(when, now)) {
        text = month_name(stamp);
        text += ' ';
        append_number(text, stamp.day, 2);
    } else {
        append_signed(text, stamp.year, 6, ' ');
    }
    return text;
}

std::string full_date_text(const LocalStamp& stamp) {
    std::string text;
    append_signed(text, stamp.year, 4, '0');
    for (auto [separator, field] : {std::pair{'-', stamp.month}, {'-', stamp.day}, {' ', stamp.hour},
                                    {':', stamp.minute}, {':', stamp.second}}) {
        text += separator;
        append_number(text, field, 2, '0');
    }
    return text;
}

}  // namespace util
