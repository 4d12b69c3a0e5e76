// Reading the listing an archiver prints: which lines are members, and the
// name, size, date and attributes of each.
//
// LHA and ZIP listings are read with a three-state scan: before the body,
// inside it, after it. A separator line moves from "before" to "inside" and
// from "inside" (or "after") to "after"; only lines inside are members.
// Several generations of line forms are understood for each:
//
// - the DOS-era forms: a ZIP line " size ... yy-mm-dd  hh:mm  xname" whose
//   separators have '-' as their second byte, and LHA's pair of a name line
//   and a detail line " size ... yy-mm-dd hh:mm:ss attr ..." whose
//   separators have '-' as their first byte. Two-digit years 81..99 are
//   1981..1999 and 00..80 are 2000..2080.
// - unzip's " size  yyyy-mm-dd hh:mm   name" (or mm-dd-yyyy), and lhasa's
//   one line per member "perms uid/gid packed size ratio method crc Mon dd
//   hh:mm name" (or the year instead of the time for older dates, "[os]"
//   instead of the permissions for headers without them). A lhasa member
//   line may begin with '-' but is never taken for a separator.
// - 7z's technical listing (7z l -slt -ba), read for ZIP: nothing but one
//   block of "key = value" lines per member, begun by "Path = name" and
//   ended by an empty line; every line of a block belongs to it. With no
//   separators, blocks count in any state.
// - bsdtar's listing (bsdtar -tv), read for LHA and every type bsdtar
//   lists: one line per member "perms links owner group size Mon dd hh:mm
//   name" (or "Mon dd  yyyy" for dates more than six months away), names
//   escaped as tar's, no separators, so its lines count in any state.
//
// A tar listing (tar --quoting-style=escape -tv) has no separators: every
// line is a member line "perms owner size yyyy-mm-dd hh:mm name", with the
// escapes \ooo, \\, \n and the like undone; symbolic and hard links are
// listed as files.
//
// Lines that fit no form are ignored. Lines are whole lines, however long;
// a line longer than kLongestListingLine is ignored as a whole.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "panels/archiver.h"

namespace panels {

constexpr std::size_t kLongestListingLine = 1024 * 1024;

// How the bytes of a listed name are read.
enum class NameEncoding {
    System,          // the system encoding: GNU tar, unzip and lhasa print names as stored under LC_ALL=C
    Utf8,            // UTF-8: bsdtar's and 7z's output in C.UTF-8, a ZIP name flagged as UTF-8
    CodePage,        // the archive's code page: a ZIP name without the flag, made on a DOS or Windows host
    CodePageOrUtf8,  // a ZIP name without the flag from any other host: UTF-8 when it is valid UTF-8
};

struct ListedMember {
    std::string name;  // as the archiver prints it, escapes undone
    std::int64_t size = 0;
    int year = 1980;  // full year
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    unsigned attribute = 0;        // A_ bits
    bool dos_separators = false;   // a DOS-era LHA name: '\\' separates components
    bool symbolic_link = false;
    std::string hard_link_target;  // tar hard links: the member holding the data
    NameEncoding encoding = NameEncoding::System;
    bool encrypted = false;        // an encrypted ZIP member: never extracted (no password can be asked)
};

// Feeds a listing line by line; the members found so far are kept.
class ListingScanner {
public:
    // now: local time of the listing (lhasa leaves out the year of dates
    // within the last six months).
    ListingScanner(ArchiveType type, const std::tm& now);
    ListingScanner(const ListingScanner&) = delete;
    ListingScanner& operator=(const ListingScanner&) = delete;

    // One line without its line feed (a carriage return before it is
    // dropped too).
    void line(std::string_view text);
    // 0 before the body, 1 inside it, 2 after it.
    int state() const { return state_; }
    std::vector<ListedMember>& members() { return members_; }

    // Ends the listing: a 7z block still open is a member.
    void finish();

private:
    void lha_line(std::string_view text);
    void zip_line(std::string_view text);
    void bsdtar_line(std::string_view text);
    bool seven_zip_line(std::string_view text);
    void finish_block();

    // A 7z block being read: the member and what decides its name's form.
    struct Block {
        bool open = false;
        ListedMember member;
        bool folder = false;
        bool utf8 = false;
        bool dos_host = false;
    };

    ArchiveType type_;
    std::tm now_;
    int state_;
    std::string held_name_;  // DOS-era LHA: the name line before its detail line
    bool holding_ = false;
    Block block_;
    std::vector<ListedMember> members_;
};

// Splits output at line feeds, scans every line and finishes.
std::vector<ListedMember> parse_listing(ArchiveType type, std::string_view output, const std::tm& now);

// Undoes tar's escape quoting: \ooo (one to three octal digits), \\, \a \b
// \f \n \r \t \v; a '\' before any other byte stands for that byte.
std::string undo_tar_escapes(std::string_view text);

// The full year of a two-digit DOS-era year: 81..99 -> 19xx, 00..80 -> 20xx.
int dos_era_year(int two_digits);

}  // namespace panels
