#include "panels/archiver.h"

#include <cstddef>

#include "util/path.h"

namespace panels {

namespace {

// A command line stays well below the kernel's limit on the whole
// argument area (at least 128 KiB on Linux, shared with the environment).
constexpr std::size_t kArgumentBytesPerCommand = 96 * 1024;
constexpr std::size_t kMembersPerCommand = 512;

// The part of the command before the member names, and the part after.
struct CommandShape {
    std::vector<std::string> head;
    std::vector<std::string> tail;
};

CommandShape extract_shape(ArchiveType type, const std::string& directory) {
    switch (type) {
    case ArchiveType::Zip: return {{"unzip", "-qo", kArchiveName}, {"-d", directory}};
    case ArchiveType::Lha: return {{"lha", "xqw=" + directory, kArchiveName}, {}};
    case ArchiveType::Tar:
        return {{"tar", "-xf", kArchiveName, "-C", directory, "--no-same-owner", "--no-wildcards", "--no-recursion",
                 "--"},
                {}};
    case ArchiveType::None: break;
    }
    return {};
}

std::string member_argument(ArchiveType type, const std::string& name) {
    return type == ArchiveType::Zip ? unzip_literal(name) : name;
}

}  // namespace

ArchiveType archive_type(std::string_view path) {
    using util::has_suffix_ignore_case;
    if (has_suffix_ignore_case(path, ".lzh") || has_suffix_ignore_case(path, ".lha")) return ArchiveType::Lha;
    if (has_suffix_ignore_case(path, ".zip")) return ArchiveType::Zip;
    for (const char* suffix : {".tar", ".tgz", ".tar.gz", ".tar.bz2", ".tar.xz"})
        if (has_suffix_ignore_case(path, suffix)) return ArchiveType::Tar;
    return ArchiveType::None;
}

std::vector<std::string> list_command(ArchiveType type) {
    switch (type) {
    // -q leaves out the archive name and its comment: a comment line could
    // look like the separator that opens the listing.
    case ArchiveType::Zip: return {"unzip", "-lq", kArchiveName};
    case ArchiveType::Lha: return {"lha", "v", kArchiveName};
    case ArchiveType::Tar: return {"tar", "--quoting-style=escape", "-tvf", kArchiveName};
    case ArchiveType::None: break;
    }
    return {};
}

std::vector<std::vector<std::string>> extract_commands(ArchiveType type, const std::string& directory,
                                                       const std::vector<std::string>& members) {
    std::vector<std::vector<std::string>> commands;
    if (type == ArchiveType::None) return commands;
    CommandShape shape = extract_shape(type, directory);
    std::vector<std::string> names;
    std::size_t bytes = 0;
    auto flush = [&] {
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
        if (!names.empty() &&
            (bytes + argument.size() > kArgumentBytesPerCommand || names.size() >= kMembersPerCommand))
            flush();
        bytes += argument.size() + 1;
        names.push_back(std::move(argument));
    }
    flush();
    return commands;
}

std::string unzip_literal(std::string_view name) {
    std::string out;
    out.reserve(name.size() + 4);
    if (!name.empty() && name.front() == '-') out += '\\';
    for (char c : name) {
        if (c == '[' || c == ']' || c == '*' || c == '?' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

}  // namespace panels
