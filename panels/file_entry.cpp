#include "panels/file_entry.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <utility>

#include "panels/entry_pool.h"

namespace panels {

namespace {

constexpr std::int64_t kMega = 1048576;
constexpr std::size_t kAttributeColumn = 1;
constexpr std::size_t kSizeColumn = 9;
constexpr std::size_t kDateColumn = 16;
constexpr std::size_t kNameColumn = 23;

const char* const kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::tm local_now() {
    std::time_t now = std::time(nullptr);
    std::tm broken_down{};
    if (!localtime_r(&now, &broken_down)) broken_down.tm_mday = 1;
    return broken_down;
}

// Taken before main, so every row compares with the day wex started.
[[maybe_unused]] const std::tm& startup_taken = startup_time();

std::uint16_t field(int value, int bits) { return static_cast<std::uint16_t>(value & ((1 << bits) - 1)); }

bool is_executable_name(const std::string& name) {
    std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    std::string_view suffix = std::string_view(name).substr(dot);
    return suffix == ".exe" || suffix == ".com" || suffix == ".bat" || suffix == ".cmd";
}

// Writes text into line at column, growing the line with blanks when the
// text reaches past its end.
void put(std::string& line, std::size_t column, std::string_view text) {
    if (line.size() < column + text.size()) line.resize(column + text.size(), ' ');
    line.replace(column, text.size(), text);
}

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

// The size column: plain bytes below a decimal million, then megabytes with
// three, two or one decimals. The last form serves every larger size.
std::string size_text(std::int64_t signed_size) {
    auto size = static_cast<std::uint64_t>(std::max<std::int64_t>(signed_size, 0));
    const auto mega = static_cast<std::uint64_t>(kMega);
    std::uint64_t whole = size / mega;
    std::uint64_t rest = size % mega;
    char text[48];
    if (size < 1000000)
        std::snprintf(text, sizeof text, "%6" PRIu64 " ", size);
    else if (size < 10 * mega)
        std::snprintf(text, sizeof text, "%1" PRIu64 ".%3.3" PRIu64 "M ", whole, rest * 1000 / mega);
    else if (size < 100 * mega)
        std::snprintf(text, sizeof text, "%2" PRIu64 ".%2.2" PRIu64 "M ", whole, rest * 100 / mega);
    else
        std::snprintf(text, sizeof text, "%3" PRIu64 ".%1" PRIu64 "M ", whole, rest * 10 / mega);
    return text;
}

// The date column against the start-up day: the time for that day, month
// and day within the six months before, else the year. A stored month
// outside 1..12 has no name and shows the year.
std::string date_text(std::uint16_t date, std::uint16_t time) {
    const std::tm& now = startup_time();
    int year = (date >> 9) + 1980;
    int month = date >> 5 & 0x0F;
    int day = date & 0x1F;
    long entry_months = (year - 1980) * 12L + month - 1;
    long startup_months = (now.tm_year + 1900 - 1980) * 12L + now.tm_mon;
    long age = startup_months - entry_months;
    char text[32];
    if (age == 0 && day == now.tm_mday)
        std::snprintf(text, sizeof text, " %2.2d:%2.2d ", time >> 11, time >> 5 & 0x3F);
    else if (age >= 0 && age <= 6 && month >= 1 && month <= 12)
        std::snprintf(text, sizeof text, "%s %2d ", kMonthNames[month - 1], day);
    else
        std::snprintf(text, sizeof text, "  %4d ", year);
    return text;
}

}  // namespace

const std::tm& startup_time() {
    static const std::tm taken = local_now();
    return taken;
}

FileEntry::FileEntry(std::string name, std::int64_t size, unsigned attribute, std::uint16_t date, std::uint16_t time)
    : name_(std::move(name)), size_(size), attribute_(attribute), time_(time), date_(date) {}

// Years outside what the seven date bits hold are pinned to their ends.
FileEntry::FileEntry(std::string name, std::int64_t size, int year, int month, int day, int hour, int minute,
                     int second, unsigned attribute)
    : name_(std::move(name)), size_(size), attribute_(attribute) {
    int years = std::clamp(year - 1980, 0, 127);
    date_ = static_cast<std::uint16_t>(years << 9 | field(month, 4) << 5 | field(day, 5));
    time_ = static_cast<std::uint16_t>(field(hour, 5) << 11 | field(minute, 6) << 5 | field(second / 2, 5));
}

FileEntry FileEntry::copy_last_component(const FileEntry& other) {
    std::size_t slash = other.name_.rfind('/');
    std::string name = slash == std::string::npos ? other.name_ : other.name_.substr(slash + 1);
    return FileEntry(std::move(name), other.size_, other.attribute_, other.date_, other.time_);
}

void FileEntry::makeLine(std::string& line) const {
    bool executable = is_executable_name(name_);
    std::string attributes = attribute_text(attribute_, executable);
    put(line, 0, marked_ ? "@" : " ");
    put(line, kAttributeColumn, attributes);
    put(line, kSizeColumn, size_text(size_));
    put(line, kDateColumn, date_text(date_, time_));
    put(line, kNameColumn, name_);
    const char* suffix = isDirectory() ? "/" : attributes[3] == 'x' ? "*" : "";
    put(line, kNameColumn + name_.size(), std::string(suffix) + " ");
}

void* FileEntry::operator new(std::size_t size) { return entry_pool::allocate(size); }

void FileEntry::operator delete(void* entry, std::size_t size) { entry_pool::release(entry, size); }

}  // namespace panels
