#include "panels/archive_line_parser.h"

#include <limits>

#include "panels/archive_pattern.h"
#include "panels/file_entry.h"

namespace panels {

namespace {

// Reads a decimal number from pos: blanks skipped, then digits up to the
// first non-digit. Saturates instead of overflowing.
std::int64_t read_number(std::string_view text, std::size_t pos) {
    while (pos < text.size() && text[pos] == ' ') ++pos;
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    std::int64_t value = 0;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
        int digit = text[pos] - '0';
        value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
    }
    return value;
}

int read_int(std::string_view text, std::size_t pos) {
    std::int64_t value = read_number(text, pos);
    return value > 1000000 ? 1000000 : static_cast<int>(value);
}

std::size_t offset(const ArchivePattern& pattern, int group) { return static_cast<std::size_t>(pattern.start(group)); }

// " size ... yy-mm-dd  hh:mm  xname"
bool parse_dos_zip(std::string_view line, ListedMember& member) {
    static ArchivePattern pattern(" *\\([0-9]+\\).*\\(..-..-..  ..:..\\)  .\\(.+\\)");
    if (!pattern.match(line)) return false;
    std::size_t s = offset(pattern, 2);
    member.name = pattern.group(3);
    member.size = read_number(line, offset(pattern, 1));
    member.year = dos_era_year(read_int(line, s));
    member.month = read_int(line, s + 3);
    member.day = read_int(line, s + 6);
    member.hour = read_int(line, s + 10);
    member.minute = read_int(line, s + 13);
    member.attribute = A_ARCHIVE;
    return true;
}

// unzip -l: " size  yyyy-mm-dd hh:mm   name", or mm-dd-yyyy.
bool parse_unzip(std::string_view line, ListedMember& member) {
    static ArchivePattern iso(" *\\([0-9]+\\) +\\([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]\\) "
                              "\\([0-9][0-9]:[0-9][0-9]\\)   \\(.*\\)");
    static ArchivePattern us(" *\\([0-9]+\\) +\\([0-9][0-9]-[0-9][0-9]-[0-9][0-9][0-9][0-9]\\) "
                             "\\([0-9][0-9]:[0-9][0-9]\\)   \\(.*\\)");
    ArchivePattern* pattern = iso.match(line) ? &iso : us.match(line) ? &us : nullptr;
    if (!pattern) return false;
    std::size_t d = offset(*pattern, 2);
    std::size_t t = offset(*pattern, 3);
    bool year_first = pattern == &iso;
    member.name = pattern->group(4);
    member.size = read_number(line, offset(*pattern, 1));
    member.year = read_int(line, year_first ? d : d + 6);
    member.month = read_int(line, year_first ? d + 5 : d);
    member.day = read_int(line, year_first ? d + 8 : d + 3);
    member.hour = read_int(line, t);
    member.minute = read_int(line, t + 3);
    member.attribute = A_ARCHIVE;
    return true;
}

// The detail line of a DOS-era LHA pair: " size ... yy-mm-dd hh:mm:ss attr ..."
bool parse_dos_lha_detail(std::string_view line, ListedMember& member) {
    static ArchivePattern pattern(" *\\([0-9]+\\).*\\(..-..-.. ..:..:.. ....\\) .*");
    if (!pattern.match(line)) return false;
    std::size_t s = offset(pattern, 2);
    member.size = read_number(line, offset(pattern, 1));
    member.year = dos_era_year(read_int(line, s));
    member.month = read_int(line, s + 3);
    member.day = read_int(line, s + 6);
    member.hour = read_int(line, s + 9);
    member.minute = read_int(line, s + 12);
    member.second = read_int(line, s + 15);
    member.attribute = 0;
    if (line[s + 18] == 'a') member.attribute |= A_ARCHIVE;
    if (line[s + 19] == 's') member.attribute |= A_SYSTEM;
    if (line[s + 20] == 'h') member.attribute |= A_HIDDEN;
    if (line[s + 21] != 'w') member.attribute |= A_RONLY;
    return true;
}

int month_number(std::string_view name) {
    static constexpr std::string_view kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int i = 0; i < 12; ++i)
        if (kMonths[i] == name) return i + 1;
    return 0;
}

// Attributes from a Unix permission string ("-rw-r--r--"): read-only when
// the owner may not write; devices, fifos and sockets are system files.
unsigned unix_attributes(std::string_view permissions) {
    unsigned attribute = A_ARCHIVE;
    if (permissions.size() > 2 && permissions[2] != 'w') attribute |= A_RONLY;
    char type = permissions.empty() ? '-' : permissions[0];
    if (type == 'c' || type == 'b' || type == 'p' || type == 's') attribute |= A_SYSTEM;
    return attribute;
}

// A symbolic link's name in "name -> target".
std::string_view before_arrow(std::string_view name) {
    std::size_t arrow = name.find(" -> ");
    return arrow == std::string_view::npos ? name : name.substr(0, arrow);
}

// The year of an ls-style date "Mon dd hh:mm": a time is shown for the
// last six months, so a later day of the year than today is last year's.
int recent_year(int month, int day, const std::tm& now) {
    bool later = month > now.tm_mon + 1 || (month == now.tm_mon + 1 && day > now.tm_mday);
    return now.tm_year + 1900 - (later ? 1 : 0);
}

// The date of an ls-style listing: month name, day, and "hh:mm" or the year.
bool read_ls_date(std::string_view month_name, std::string_view day, std::string_view stamp, const std::tm& now,
                  ListedMember& member) {
    int month = month_number(month_name);
    if (month == 0) return false;
    member.month = month;
    member.day = read_int(day, 0);
    if (stamp.find(':') == std::string_view::npos) {
        member.year = read_int(stamp, 0);
    } else {
        member.hour = read_int(stamp, 0);
        member.minute = read_int(stamp, stamp.find(':') + 1);
        member.year = recent_year(month, member.day, now);
    }
    return true;
}

// lhasa: "perms uid/gid packed size ratio method crc Mon dd hh:mm name",
// "[os]" for headers without permissions, the year for older dates.
bool parse_lhasa(std::string_view line, const std::tm& now, ListedMember& member) {
    static ArchivePattern pattern(
        "\\([-dlcbps][-rwxsStT]+\\|\\[[^]]*\\]\\) +\\([0-9]+/[0-9]+ +\\)?[0-9]+ +\\([0-9]+\\) +"
        "\\([0-9.]+%\\|\\*+\\) +-[a-zA-Z0-9]+- +[0-9a-fA-F]+ +\\([A-Z][a-z][a-z]\\) +\\([0-9]+\\) +"
        "\\([0-9]+:[0-9]+\\|[0-9]+\\) \\(.*\\)");
    if (!pattern.match(line)) return false;
    if (!read_ls_date(pattern.group(5), pattern.group(6), pattern.group(7), now, member)) return false;
    std::string_view permissions = pattern.group(1);
    bool bracketed = permissions.front() == '[';
    member.symbolic_link = permissions.front() == 'l';
    std::string_view name = pattern.group(8);
    member.name = member.symbolic_link ? before_arrow(name) : name;
    member.size = read_number(line, offset(pattern, 3));
    member.attribute = bracketed ? A_ARCHIVE : unix_attributes(permissions);
    return true;
}

// Splits a tar or bsdtar name field into the name and its link target:
// "name -> target" for a symbolic link (type 'l'), "name link to target"
// for a hard link, escapes undone in both. GNU tar marks hard links with
// the type 'h'; bsdtar shows those of cpio and ISO 9660 as plain files.
void read_link_name(std::string_view name, char type, bool any_hard_link, ListedMember& member) {
    if (type == 'l') {
        member.symbolic_link = true;
        name = before_arrow(name);
    } else if (type == 'h' || any_hard_link) {
        std::size_t link = name.find(" link to ");
        if (link != std::string_view::npos) {
            member.hard_link_target = undo_tar_escapes(name.substr(link + 9));
            name = name.substr(0, link);
        }
    }
    member.name = undo_tar_escapes(name);
    if (type == 'd' && !member.name.empty() && member.name.back() != '/') member.name += '/';
}

// The next blank-separated field of text from pos on (pos moves past it);
// empty at the end.
std::string_view next_field(std::string_view text, std::size_t& pos) {
    while (pos < text.size() && text[pos] == ' ') ++pos;
    std::size_t start = pos;
    while (pos < text.size() && text[pos] != ' ') ++pos;
    return text.substr(start, pos - start);
}

// bsdtar -tv: "perms links owner group size Mon dd hh:mm name", or
// "Mon dd  yyyy"; devices show "major,minor" as their size. The pattern
// covers the eight fields before the name and the one blank after them;
// it reads no groups (the matcher is many times faster without), so the
// fields are then taken apart at their blanks, as the pattern has them.
bool parse_bsdtar(std::string_view line, const std::tm& now, ListedMember& member) {
    static ArchivePattern pattern(
        "[-dlhcbps][-rwxsStT]+[+]? +[0-9]+ +[^ ]+ +[^ ]+ +\\([0-9]+\\|[0-9]+,[0-9]+\\) "
        "[A-Z][a-z][a-z] +[0-9]+ +\\([0-9]+:[0-9]+\\|[0-9]+\\) ",
        ArchivePattern::Groups::None);
    if (!pattern.match(line)) return false;
    std::string_view fields[8];
    std::size_t pos = 0;
    for (std::string_view& field : fields) field = next_field(line.substr(0, pattern.length()), pos);
    if (!read_ls_date(fields[5], fields[6], fields[7], now, member)) return false;
    char type = line[0];
    read_link_name(line.substr(pattern.length()), type, true, member);
    member.size = type == 'c' || type == 'b' ? 0 : read_number(fields[4], 0);
    member.attribute = unix_attributes(fields[0]);
    member.encoding = NameEncoding::Utf8;
    return true;
}

// tar -tv: "perms owner size yyyy-mm-dd hh:mm name", links with
// " -> target" or " link to target" after the name.
bool parse_tar(std::string_view line, ListedMember& member) {
    static ArchivePattern pattern(
        "\\([-dlhcbpCS]\\)[-rwxsStT+.]+ +[^ ]+ +\\([0-9]+\\|[0-9]+,[0-9]+\\) +"
        "\\([0-9][0-9][0-9][0-9]\\)-\\([0-9][0-9]\\)-\\([0-9][0-9]\\) \\([0-9][0-9]\\):\\([0-9][0-9]\\) \\(.*\\)");
    if (!pattern.match(line)) return false;
    char type = line[0];
    read_link_name(pattern.group(8), type, false, member);
    member.size = type == 'c' || type == 'b' ? 0 : read_number(line, offset(pattern, 2));
    member.year = read_int(line, offset(pattern, 3));
    member.month = read_int(line, offset(pattern, 4));
    member.day = read_int(line, offset(pattern, 5));
    member.hour = read_int(line, offset(pattern, 6));
    member.minute = read_int(line, offset(pattern, 7));
    member.attribute = unix_attributes(line.substr(0, 10));
    return true;
}

// 7z's "Modified = yyyy-mm-dd hh:mm:ss", with a fraction of a second for
// some hosts: the fields at their fixed places.
bool read_seven_zip_date(std::string_view value, ListedMember& member) {
    static ArchivePattern pattern("[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]",
                                  ArchivePattern::Groups::None);
    if (!pattern.match(value)) return false;
    member.year = read_int(value, 0);
    member.month = read_int(value, 5);
    member.day = read_int(value, 8);
    member.hour = read_int(value, 11);
    member.minute = read_int(value, 14);
    member.second = read_int(value, 17);
    return true;
}

// 7z's "Attributes = RHSDA -rw-r--r--": the DOS attribute letters, then the
// Unix permissions of an archive made on a Unix host.
void read_seven_zip_attributes(std::string_view value, ListedMember& member) {
    static ArchivePattern pattern("[A-Z]* *\\([-dlcbps][-rwxsStT]+\\)?$", ArchivePattern::Groups::None);
    if (!pattern.match(value)) return;
    std::size_t blank = value.find(' ');
    std::string_view letters = value.substr(0, blank);
    std::string_view permissions = blank == std::string_view::npos ? std::string_view() : value.substr(blank);
    while (!permissions.empty() && permissions.front() == ' ') permissions.remove_prefix(1);
    unsigned attribute = 0;
    for (char letter : letters) {
        if (letter == 'R') attribute |= A_RONLY;
        if (letter == 'H') attribute |= A_HIDDEN;
        if (letter == 'S') attribute |= A_SYSTEM;
        if (letter == 'A') attribute |= A_ARCHIVE;
    }
    if (!permissions.empty()) {
        attribute |= unix_attributes(permissions);
        member.symbolic_link = permissions.front() == 'l';
    }
    member.attribute = attribute;
}

// A "key = value" line taken apart; false for any other line.
bool key_and_value(std::string_view line, std::string_view& key, std::string_view& value) {
    std::size_t equals = line.find(" = ");
    if (equals == std::string_view::npos) return false;
    key = line.substr(0, equals);
    value = line.substr(equals + 3);
    return true;
}

// True when the space-separated words hold the given one.
bool has_word(std::string_view words, std::string_view word) {
    std::size_t pos = 0;
    for (std::string_view each = next_field(words, pos); !each.empty(); each = next_field(words, pos))
        if (each == word) return true;
    return false;
}

// The hosts whose names use the DOS code page and may separate with '\'.
bool dos_host(std::string_view host) { return host == "FAT" || host == "NTFS" || host == "VFAT" || host == "HPFS"; }

}  // namespace

int dos_era_year(int two_digits) { return two_digits >= 81 ? 1900 + two_digits : 2000 + two_digits; }

std::string undo_tar_escapes(std::string_view text) {
    if (text.find('\\') == std::string_view::npos) return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        char c = text[++i];
        if (c >= '0' && c <= '7') {
            int value = 0;
            std::size_t end = i + 3 < text.size() ? i + 3 : text.size();
            for (; i < end && text[i] >= '0' && text[i] <= '7'; ++i) value = value * 8 + (text[i] - '0');
            --i;
            out += static_cast<char>(value & 0xFF);
            continue;
        }
        switch (c) {
        case 'a': out += '\a'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'v': out += '\v'; break;
        default: out += c; break;
        }
    }
    return out;
}

ListingScanner::ListingScanner(ArchiveType type, const std::tm& now)
    : type_(type), now_(now), state_(type == ArchiveType::Tar ? 1 : 0) {}

void ListingScanner::line(std::string_view text) {
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    if (text.size() > kLongestListingLine) {
        holding_ = false;
        return;
    }
    switch (type_) {
    case ArchiveType::Lha: lha_line(text); break;
    case ArchiveType::Zip: zip_line(text); break;
    case ArchiveType::Tar: {
        ListedMember member;
        if (parse_tar(text, member)) members_.push_back(std::move(member));
        break;
    }
    case ArchiveType::SevenZip:
    case ArchiveType::Rar:
    case ArchiveType::Iso:
    case ArchiveType::Cpio:
    case ArchiveType::ZstdTar:
    case ArchiveType::Lz4Tar: bsdtar_line(text); break;
    case ArchiveType::None: break;
    }
}

void ListingScanner::finish() { finish_block(); }

void ListingScanner::bsdtar_line(std::string_view text) {
    ListedMember member;
    if (parse_bsdtar(text, now_, member)) members_.push_back(std::move(member));
}

void ListingScanner::zip_line(std::string_view text) {
    if (seven_zip_line(text)) return;
    if (text.size() > 1 && text[1] == '-') {
        state_ = state_ == 0 ? 1 : 2;
        return;
    }
    if (state_ != 1) return;
    ListedMember member;
    if (parse_unzip(text, member) || parse_dos_zip(text, member)) members_.push_back(std::move(member));
}

// A line of 7z's technical listing; false when it is none. Only the keys
// wex uses are read; the rest of a block is passed over. 7z -ba prints
// nothing but the blocks, so they count in any state.
bool ListingScanner::seven_zip_line(std::string_view text) {
    std::string_view key, value;
    bool property = key_and_value(text, key, value);
    if (property && key == "Path") {
        finish_block();
        block_ = Block{};
        block_.open = true;
        block_.member.name = value;
        return true;
    }
    if (!block_.open) return false;
    ListedMember& member = block_.member;
    if (text.empty()) finish_block();
    if (!property) return true;
    if (key == "Size") member.size = read_number(value, 0);
    else if (key == "Modified") read_seven_zip_date(value, member);
    else if (key == "Attributes") read_seven_zip_attributes(value, member);
    else if (key == "Folder") block_.folder = value == "+";
    else if (key == "Encrypted") member.encrypted = value == "+";
    else if (key == "Characteristics") block_.utf8 = has_word(value, "UTF8");
    else if (key == "Host OS") block_.dos_host = dos_host(value);
    return true;
}

void ListingScanner::finish_block() {
    if (!block_.open) return;
    block_.open = false;
    ListedMember& member = block_.member;
    if (block_.folder && !member.name.empty() && member.name.back() != '/') member.name += '/';
    if (block_.utf8) member.encoding = NameEncoding::Utf8;
    else member.encoding = block_.dos_host ? NameEncoding::CodePage : NameEncoding::CodePageOrUtf8;
    // DOS and Windows hosts may separate with '\' (never a trail byte once
    // the name is read in its code page).
    member.dos_separators = block_.dos_host;
    members_.push_back(std::move(member));
}

void ListingScanner::lha_line(std::string_view text) {
    ListedMember member;
    // bsdtar prints no separators; its names may still hold DOS-era '\'
    // separators, which it turns into '/' only in level 0 headers.
    if (parse_bsdtar(text, now_, member)) {
        holding_ = false;
        member.dos_separators = true;
        members_.push_back(std::move(member));
        return;
    }
    // A lhasa member line never counts as a separator, though it may start
    // with '-'.
    if (parse_lhasa(text, now_, member)) {
        holding_ = false;
        if (state_ == 1) members_.push_back(std::move(member));
        return;
    }
    if (!text.empty() && text[0] == '-') {
        state_ = state_ == 0 ? 1 : 2;
        holding_ = false;
        return;
    }
    if (state_ != 1) return;
    if (text.empty()) {
        holding_ = false;
    } else if (text[0] != ' ') {
        held_name_ = text;
        holding_ = true;
    } else if (holding_ && parse_dos_lha_detail(text, member)) {
        member.name = held_name_;
        member.dos_separators = true;
        holding_ = false;
        members_.push_back(std::move(member));
    }
}

std::vector<ListedMember> parse_listing(ArchiveType type, std::string_view output, const std::tm& now) {
    ListingScanner scanner(type, now);
    while (!output.empty()) {
        std::size_t end = output.find('\n');
        if (end == std::string_view::npos) end = output.size();
        scanner.line(output.substr(0, end));
        output.remove_prefix(end < output.size() ? end + 1 : end);
    }
    scanner.finish();
    return std::move(scanner.members());
}

}  // namespace panels
