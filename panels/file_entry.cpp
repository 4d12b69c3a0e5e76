/*
 * Holds one panel entry and turns it into text in two forms. The constructors take the
 * modification time ready-made, DOS-packed or as separate fields, and the last two kinds go
 * through stamp_of and entry_time, so local fields and a nanosecond count are filled in together.
 * makeLine writes at fixed columns and dates against the start-up day; makeRow follows a RowLayout
 * from row_layout and dates against the caller's clock. Both rely on the attribute, size and date
 * texts having exactly the widths the constants give.
 */
#include "panels/file_entry.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <utility>

#include "panels/entry_pool.h"
#include "util/quantity_text.h"
#include "util/text_fit.h"

namespace panels {

namespace {

// Each column starts where the previous text ends: 1 + 8 attribute characters is 9, 9 + 7 size
// characters is 16, and 16 + 7 date characters is 23.
constexpr std::size_t kAttributeColumn = 1;
constexpr std::size_t kSizeColumn = 9;
constexpr std::size_t kDateColumn = 16;
constexpr std::size_t kNameColumn = 23;
constexpr int kAttributeWidth = 8;  // seven characters and a blank
constexpr int kSizeWidth = 7;       // six characters and a blank
constexpr int kLongDate = 12;
constexpr int kShortDate = 6;

const char* const kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::tm local_now() {
    std::time_t now = std::time(nullptr);
    std::tm broken_down{};
    // When the conversion fails the fields stay zero except the day, which gives 1 January 1900,
    // still a valid date to compare with.
    if (!localtime_r(&now, &broken_down)) broken_down.tm_mday = 1;
    return broken_down;
}

// Taken before main, so every row compares with the day wex started.
[[maybe_unused]] const std::tm& startup_taken = startup_time();

// Keeps the low bits, so that an out-of-range value cannot spill into the neighbouring field of a
// packed date.
int field(int value, int bits) { return value & ((1 << bits) - 1); }

// The comparison is case-sensitive and starts at the last dot: "a.exe" matches, while "a.EXE" and
// "a.exe.txt" do not.
bool is_executable_name(const std::string& name) {
    std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    std::string_view suffix = std::string_view(name).substr(dot);
    return suffix == ".exe" || suffix == ".com" || suffix == ".bat" || suffix == ".cmd";
}

// Writes text into line at column, growing the line with blanks when the
// text reaches past its end.
void put(std::string& line, std::size_t column, std::string_view text) {
    // The line must grow first, because replace throws when column lies beyond the end.
    if (line.size() < column + text.size()) line.resize(column + text.size(), ' ');
    line.replace(column, text.size(), text);
}

// Seven flags and a blank, each bit overwriting its own position. makeLine reads position 3 back
// to choose the '*' suffix.
std::string attribute_text(unsigned attribute, bool executable) {
    std::string text = "-rw---- ";
    if (attribute & A_DIR) text[0] = 'd', text[3] = 'x';
    if (attribute & A_RONLY) text[2] = '-';
    if (executable) text[3] = 'x';
    if (attribute & A_ARCHIVE) text[4] = 'a';
    if (attribute & A_HIDDEN) text[5] = 'h';
    if (attribute & A_SYSTEM) text[6] = 's';
    return text;
}

// A negative size shows as 0 instead of wrapping to a huge unsigned number.
std::uint64_t shown_size(std::int64_t size) { return static_cast<std::uint64_t>(std::max<std::int64_t>(size, 0)); }

// Right-aligned in six columns, then a blank.
std::string size_column(std::int64_t size) {
    std::string text = util::size_text(shown_size(size));
    if (text.size() < 6) text.insert(0, 6 - text.size(), ' ');
    return text + ' ';
}

// The date column of makeLine, against the start-up day: the time for that
// day, month and day within the six months before, else the year. A month
// outside 1..12 has no name and shows the year.
std::string startup_date_text(const util::LocalStamp& stamp) {
    const std::tm& now = startup_time();
    // Months are counted from January 1980, so the difference works across a year's end: started
    // in March 2024 (530), an entry of October 2023 (525) has age 5 and shows month and day. Age 7
    // or a future month shows the year.
    long entry_months = (stamp.year - 1980L) * 12 + stamp.month - 1;
    long startup_months = (now.tm_year + 1900 - 1980L) * 12 + now.tm_mon;
    long age = startup_months - entry_months;
    char text[32];
    if (age == 0 && stamp.day == now.tm_mday)
        std::snprintf(text, sizeof text, " %2.2d:%2.2d ", stamp.hour, stamp.minute);
    else if (age >= 0 && age <= 6 && stamp.month >= 1 && stamp.month <= 12)
        std::snprintf(text, sizeof text, "%s %2d ", kMonthNames[stamp.month - 1], stamp.day);
    else
        std::snprintf(text, sizeof text, "  %4d ", stamp.year);
    return text;
}

// The year is pinned to 16 bits; the other fields keep their low eight bits and are not checked
// against the calendar.
util::LocalStamp stamp_of(int year, int month, int day, int hour, int minute, int second) {
    util::LocalStamp stamp;
    stamp.year = static_cast<std::int16_t>(std::clamp(year, -32768, 32767));
    stamp.month = static_cast<std::uint8_t>(month);
    stamp.day = static_cast<std::uint8_t>(day);
    stamp.hour = static_cast<std::uint8_t>(hour);
    stamp.minute = static_cast<std::uint8_t>(minute);
    stamp.second = static_cast<std::uint8_t>(second);
    return stamp;
}

// Fills in the nanosecond count too, since sorting by time and makeRow read that and not just the
// local fields.
EntryTime entry_time(const util::LocalStamp& stamp) {
    EntryTime time;
    time.local = stamp;
    time.nanoseconds = util::nanoseconds(util::calendar_time(stamp), 0);
    return time;
}

}  // namespace

RowLayout row_layout(int width) {
    struct Choice {
        bool attributes;
        bool size;
        int date;
    };
    static constexpr Choice kChoices[] = {
        {true, true, kLongDate}, {false, true, kLongDate}, {false, true, kShortDate}, {false, true, 0}};
    for (const Choice& choice : kChoices) {
        // The leading 1 is the mark, and the date brings its own blank. The full layout needs 1 +
        // 8 + 7 + 13 = 29 columns besides the name, so width 41 is the least that gets it; width
        // 40 drops the attributes and leaves 19 for the name.
        int fixed = 1 + (choice.attributes ? kAttributeWidth : 0) + (choice.size ? kSizeWidth : 0) +
                    (choice.date > 0 ? choice.date + 1 : 0);
        if (width - fixed >= kMinNameColumns) return RowLayout{choice.attributes, choice.size, choice.date, width - fixed};
    }
    // Below width 20 the name gets all but the mark's column, possibly none.
    return RowLayout{false, false, 0, std::max(width - 1, 0)};
}

const std::tm& startup_time() {
    static const std::tm taken = local_now();
    return taken;
}

FileEntry::FileEntry(std::string name, std::int64_t size, unsigned attribute, const EntryTime& time, bool link)
    : name_(std::move(name)), size_(size), attribute_(attribute), time_(time), link_(link) {}

// Unpacks what getTime packs: date 0x20B1 is year 16 + 1980, month 5, day 17. Seconds are stored
// halved, hence the doubling.
FileEntry::FileEntry(std::string name, std::int64_t size, unsigned attribute, std::uint16_t date, std::uint16_t time)
    : name_(std::move(name)),
      size_(size),
      attribute_(attribute),
      time_(entry_time(stamp_of((date >> 9) + 1980, date >> 5 & 0x0F, date & 0x1F, time >> 11, time >> 5 & 0x3F,
                                (time & 0x1F) * 2))) {}

// The fields are kept as given, years included; getTime packs them the
// DOS way, masked and pinned as the packed form must be.
FileEntry::FileEntry(std::string name, std::int64_t size, int year, int month, int day, int hour, int minute,
                     int second, unsigned attribute)
    : name_(std::move(name)),
      size_(size),
      attribute_(attribute),
      time_(entry_time(stamp_of(year, month, day, hour, minute, second))) {}

// The mark and colours are not carried over; the copy starts with the defaults.
FileEntry FileEntry::copy_last_component(const FileEntry& other) {
    std::size_t slash = other.name_.rfind('/');
    std::string name = slash == std::string::npos ? other.name_ : other.name_.substr(slash + 1);
    return FileEntry(std::move(name), other.size_, other.attribute_, other.time_, other.link_);
}

// 17 May 1996, 13:45:30 packs to date 0x20B1 and time 0x6DAF. An odd second loses one, and a year
// before 1980 is packed as 1980 with its month and day kept.
std::uint32_t FileEntry::getTime() const {
    const util::LocalStamp& t = time_.local;
    std::uint32_t years = static_cast<std::uint32_t>(std::clamp(t.year - 1980, 0, 127));
    std::uint32_t date = years << 9 | static_cast<std::uint32_t>(field(t.month, 4)) << 5 |
                         static_cast<std::uint32_t>(field(t.day, 5));
    std::uint32_t time = static_cast<std::uint32_t>(field(t.hour, 5)) << 11 |
                         static_cast<std::uint32_t>(field(t.minute, 6)) << 5 |
                         static_cast<std::uint32_t>(field(t.second / 2, 5));
    return date << 16 | time;
}

std::string FileEntry::decoratedName() const {
    std::string name;
    appendDecoratedName(name);
    return name;
}

void FileEntry::appendDecoratedName(std::string& out) const {
    out += name_;
    // The directory test comes first, so a directory named "x.exe" gets '/' and not '*'.
    if (isDirectory()) out += '/';
    else if (is_executable_name(name_)) out += '*';
}

void FileEntry::makeLine(std::string& line) const {
    bool executable = is_executable_name(name_);
    std::string attributes = attribute_text(attribute_, executable);
    put(line, 0, marked_ ? "@" : " ");
    put(line, kAttributeColumn, attributes);
    put(line, kSizeColumn, size_column(size_));
    put(line, kDateColumn, startup_date_text(time_.local));
    put(line, kNameColumn, name_);
    const char* suffix = isDirectory() ? "/" : attributes[3] == 'x' ? "*" : "";
    // The closing blank separates the name from whatever the caller's buffer holds after it, which
    // is left as it was.
    put(line, kNameColumn + name_.size(), std::string(suffix) + " ");
}

void FileEntry::makeRow(std::string& row, const RowLayout& layout, std::time_t now) const {
    // assign discards the previous row, so one buffer can serve row after row.
    row.assign(marked_ ? "@" : " ");
    if (layout.attributes) row += attribute_text(attribute_, is_executable_name(name_));
    if (layout.size) row += size_column(size_);
    if (layout.date > 0) {
        std::time_t when = static_cast<std::time_t>(time_.nanoseconds / 1000000000);
        row += layout.date == kLongDate ? util::date_text(time_.local, when, now)
                                        : util::short_date_text(time_.local, when, now);
        row += ' ';
    }
    std::string name = util::fit_middle(decoratedName(), layout.name);
    row += name;
    // size() counts bytes, which may exceed the columns; the min keeps the unsigned subtraction
    // from wrapping, and the padding is then empty.
    row.append(static_cast<std::size_t>(layout.name) - std::min(name.size(), static_cast<std::size_t>(layout.name)), ' ');
}

void* FileEntry::operator new(std::size_t size) { return entry_pool::allocate(size); }

// The pool finds the free list by size, so this must equal the size given to operator new. The
// virtual destructor ensures that for a derived entry deleted through a FileEntry pointer.
void FileEntry::operator delete(void* entry, std::size_t size) { entry_pool::release(entry, size); }

}  // namespace panels
