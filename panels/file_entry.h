// One row of a file panel: a file or directory of a real directory, or a
// member of an archive listing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "util/local_time.h"

namespace panels {

// The attribute bits (the Lisp constants A_RONLY ... A_ARCHIVE).
constexpr unsigned A_RONLY = 1;
constexpr unsigned A_HIDDEN = 2;
constexpr unsigned A_SYSTEM = 4;
constexpr unsigned A_LABEL = 8;
constexpr unsigned A_DIR = 16;
constexpr unsigned A_ARCHIVE = 32;

// Which columns a panel row shows, for the width it has: the name takes
// what the others leave. See row_layout.
struct RowLayout {
    bool attributes = true;  // "-rw-a-- "
    bool size = true;        // six characters and a blank
    int date = 12;           // 12 (long form), 6 (short form) or 0, and a blank
    int name = 0;            // columns for the name and its suffix
};

// The columns a row of `width` characters (the mark included) shows: every
// column while the name keeps at least kMinNameColumns, dropping first the
// attributes, then the long date for the short one, then the date, then
// the size.
constexpr int kMinNameColumns = 12;
RowLayout row_layout(int width);

using EntryTime = util::FileTime;

class FileEntry {
public:
    // From what a directory read gives: name (internal encoding), size,
    // attribute bits, modification time; link when the record is a symbolic link.
    FileEntry(std::string name, std::int64_t size, unsigned attribute, const EntryTime& time, bool link = false);
    // From the DOS-packed date and time.
    FileEntry(std::string name, std::int64_t size, unsigned attribute, std::uint16_t date, std::uint16_t time);
    // From separate fields (archive listings): a full year such as 1996.
    FileEntry(std::string name, std::int64_t size, int year, int month, int day, int hour, int minute, int second,
              unsigned attribute);
    // A copy of an archive member named by the text after its last '/'.
    static FileEntry copy_last_component(const FileEntry& other);
    virtual ~FileEntry() = default;
    // Panels hold entries by the hundred thousand: they come from a pool.
    static void* operator new(std::size_t size);
    static void operator delete(void* entry, std::size_t size);

    const std::string& getName() const { return name_; }
    bool isDirectory() const { return attribute_ & A_DIR; }
    bool isSystem() const { return attribute_ & A_SYSTEM; }
    bool isHidden() const { return attribute_ & A_HIDDEN; }
    bool isLink() const { return link_; }
    int isMarked() const { return marked_; }
    FileEntry& setMark(int value) {
        marked_ = value;
        return *this;
    }
    // The row text: mark, attributes, size, date or time, name and suffix,
    // written over `line` (a caller's buffer of blanks) from column 0.
    void makeLine(std::string& line) const;
    // The row as a panel of the layout shows it, `now` deciding between
    // the hour and the year: the columns of the layout, the name cut in
    // the middle with a '~' when it has more characters than the layout's
    // name columns. Exactly 1 + the layout's columns long.
    void makeRow(std::string& row, const RowLayout& layout, std::time_t now) const;
    unsigned getAttribute() const { return attribute_; }
    std::int64_t getSize() const { return size_; }
    // date in the high 16 bits, time in the low, packed the DOS way (years
    // pinned to 1980..2107): later means larger.
    std::uint32_t getTime() const;
    const EntryTime& modified() const { return time_; }
    // The name with the suffix the row gives it: "/" for a directory, "*"
    // for a DOS executable.
    std::string decoratedName() const;
    void appendDecoratedName(std::string& out) const;

    int foreground = 7;  // colour of the row text (C_ values)
    int background = 0;  // colour of the row background
    // The Lisp world version (lisp/world_version.h) in which the colour
    // hook last answered for this entry without changing anything; 0 when
    // it never did.
    std::uint64_t colours_decided_in = 0;

private:
    std::string name_;
    std::int64_t size_;  // 64-bit: files over 4 GB are common
    unsigned attribute_;
    EntryTime time_;
    int marked_ = 0;
    bool link_ = false;
};

// The local time wex started at; the date column of makeLine compares with its day.
const std::tm& startup_time();

}  // namespace panels
