/*
 * Maps an archive path to a type, the type to an archiver, and both to the argument vectors that
 * list or extract. The functions keep no state and start no process; they just build vectors.
 * Listing and extraction both branch on archiver_of, so a type moved to another archiver there
 * changes its commands, its locale and the quoting of its member names together. For extraction,
 * extract_shape supplies the fixed arguments and extract_commands adds the member names in
 * batches.
 */
#include "panels/archiver.h"

#include <cstddef>

#include "util/path.h"

namespace panels {

namespace {

// A command line stays well below the kernel's limit on the whole
// argument area (at least 128 KiB on Linux, shared with the environment).
constexpr std::size_t kArgumentBytesPerCommand = 96 * 1024;
// A second bound beside the byte count; whichever is reached first ends the batch.
constexpr std::size_t kMembersPerCommand = 512;

// The part of the command before the member names, and the part after.
struct CommandShape {
    std::vector<std::string> head;
    std::vector<std::string> tail;
};

// bsdtar's option that names the code page of the archive's names: LHA
// headers and RAR's non-Unicode names have no other way to say it.
std::vector<std::string> charset_options(ArchiveType type, const std::string& codePage) {
    if (type == ArchiveType::Lha) return {"--options", "hdrcharset=" + codePage};
    if (type == ArchiveType::Rar) return {"--options", "rar:hdrcharset=" + codePage};
    return {};
}

// Each head ends in "--", so a member name beginning with '-' is read as a name and not as an
// option. Arguments added to a head later must go before it.
CommandShape extract_shape(ArchiveType type, const std::string& directory, const std::string& codePage) {
    switch (archiver_of(type)) {
    // -spd: names are never wildcards; "--" ends the switches and the
    // @listfile arguments; -aoa overwrites what an earlier run extracted.
    case Archiver::SevenZip:
        return {{"7z", "x", "-y", "-aoa", "-spd", "-tzip", "-o" + directory, kArchiveName, "--"}, {}};
    case Archiver::Bsdtar: {
        // The --no options keep bsdtar from restoring owners, access control lists, extended
        // attributes and file flags recorded in the archive.
        CommandShape shape{{"bsdtar", "-x", "-f", kArchiveName, "-C", directory, "--no-same-owner", "--no-acls",
                            "--no-xattrs", "--no-fflags"},
                           {}};
        std::vector<std::string> charset = charset_options(type, codePage);
        shape.head.insert(shape.head.end(), charset.begin(), charset.end());
        shape.head.push_back("--");
        return shape;
    }
    case Archiver::GnuTar:
        // With --no-recursion, naming a directory member extracts that entry alone and not what is
        // stored below it.
        return {{"tar", "-xf", kArchiveName, "-C", directory, "--no-same-owner", "--no-wildcards", "--no-recursion",
                 "--"},
                {}};
    case Archiver::None: break;
    }
    return {};
}

// bsdtar matches member names as patterns, so they are escaped for it; for 7z and GNU tar,
// extract_shape turns matching off by a switch, and a backslash added here would become part of
// the name.
std::string member_argument(ArchiveType type, const std::string& name) {
    return archiver_of(type) == Archiver::Bsdtar ? bsdtar_literal(name) : name;
}

}  // namespace

ArchiveType archive_type(std::string_view path) {
    using util::has_suffix_ignore_case;
    struct Suffix {
        const char* text;
        ArchiveType type;
    };
    // No suffix here is the end of another, so their order does not matter. A bare ".gz" is not
    // listed and gives None.
    static constexpr Suffix kSuffixes[] = {
        {".lzh", ArchiveType::Lha},      {".lha", ArchiveType::Lha},     {".zip", ArchiveType::Zip},
        {".tar", ArchiveType::Tar},      {".tgz", ArchiveType::Tar},     {".tar.gz", ArchiveType::Tar},
        {".tar.bz2", ArchiveType::Tar},  {".tar.xz", ArchiveType::Tar},  {".7z", ArchiveType::SevenZip},
        {".rar", ArchiveType::Rar},      {".iso", ArchiveType::Iso},     {".cpio", ArchiveType::Cpio},
        {".tar.zst", ArchiveType::ZstdTar}, {".tzst", ArchiveType::ZstdTar}, {".tar.lz4", ArchiveType::Lz4Tar},
    };
    for (const Suffix& suffix : kSuffixes)
        if (has_suffix_ignore_case(path, suffix.text)) return suffix.type;
    return ArchiveType::None;
}

Archiver archiver_of(ArchiveType type) {
    switch (type) {
    case ArchiveType::Zip: return Archiver::SevenZip;
    case ArchiveType::Tar: return Archiver::GnuTar;
    case ArchiveType::Lha:
    case ArchiveType::SevenZip:
    case ArchiveType::Rar:
    case ArchiveType::Iso:
    case ArchiveType::Cpio:
    case ArchiveType::ZstdTar:
    case ArchiveType::Lz4Tar: return Archiver::Bsdtar;
    case ArchiveType::None: break;
    }
    return Archiver::None;
}

const char* archiver_locale(ArchiveType type) { return archiver_of(type) == Archiver::GnuTar ? "C" : "C.UTF-8"; }

std::vector<std::string> list_command(ArchiveType type, const std::string& codePage) {
    switch (archiver_of(type)) {
    // -slt: one "key = value" line per property, the host and the UTF-8
    // flag among them; -ba: nothing but the members; -tzip: the archive is
    // read as nothing else.
    case Archiver::SevenZip: return {"7z", "l", "-slt", "-ba", "-tzip", kArchiveName};
    case Archiver::Bsdtar: {
        std::vector<std::string> command = {"bsdtar"};
        std::vector<std::string> charset = charset_options(type, codePage);
        command.insert(command.end(), charset.begin(), charset.end());
        // -f takes the argument right after it, so kArchiveName must directly follow -tvf.
        command.insert(command.end(), {"-tvf", kArchiveName});
        return command;
    }
    // Escape quoting prints a newline inside a name as \n, which keeps such a member on one line
    // of the listing.
    case Archiver::GnuTar: return {"tar", "--quoting-style=escape", "-tvf", kArchiveName};
    case Archiver::None: break;
    }
    return {};
}

std::vector<std::vector<std::string>> extract_commands(ArchiveType type, const std::string& directory,
                                                       const std::vector<std::string>& members,
                                                       const std::string& codePage) {
    std::vector<std::vector<std::string>> commands;
    // The shape of None has an empty head; without this return the first member name would stand
    // in the program's place.
    if (type == ArchiveType::None) return commands;
    CommandShape shape = extract_shape(type, directory, codePage);
    std::vector<std::string> names;
    std::size_t bytes = 0;
    auto flush = [&] {
        // A command without names would extract the whole archive, so an empty batch produces
        // none. This also covers the final call when members is empty.
        if (names.empty()) return;
        std::vector<std::string> command = shape.head;
        command.insert(command.end(), names.begin(), names.end());
        command.insert(command.end(), shape.tail.begin(), shape.tail.end());
        commands.push_back(std::move(command));
        names.clear();
        bytes = 0;
    };
    for (const std::string& member : members) {
        std::string argument = member_argument(type, member);
        // Checked before the name is added, on its escaped length. A single name over the byte
        // limit still gets a command of its own, and 1200 short names are split into 512, 512 and
        // 176.
        if (!names.empty() &&
            (bytes + argument.size() > kArgumentBytesPerCommand || names.size() >= kMembersPerCommand))
            flush();
        // The extra byte is the null that ends each argument in the kernel's argument area.
        bytes += argument.size() + 1;
        names.push_back(std::move(argument));
    }
    flush();
    return commands;
}

// "a[1].txt" becomes "a\[1\].txt". The backslash itself is escaped too, or it would quote the
// character after it.
std::string bsdtar_literal(std::string_view name) {
    std::string out;
    out.reserve(name.size() + 4);
    for (char c : name) {
        if (c == '[' || c == ']' || c == '*' || c == '?' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

// The name is pasted into bsdtar's --options value, where a comma starts another option and ':'
// and '=' separate its parts, so none of them may pass. The ranges are spelled out to accept ASCII
// only, whatever the locale.
bool plain_code_page_name(std::string_view name) {
    if (name.empty() || name.size() > 40) return false;
    for (char c : name) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '_' || c == '.';
        if (!plain) return false;
    }
    return true;
}

}  // namespace panels
