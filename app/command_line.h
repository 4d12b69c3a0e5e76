// The command line: wex [--batch] [-f file | -ffile]... [left [right]].
// Options and directories may be mixed in any order; the items are kept in
// command-line order because -f files load while the line is read.
#pragma once

#include <string>
#include <vector>

namespace app {

struct CommandLineItem {
    enum class Kind { LoadFile, MissingFileName, Directory, TooManyDirectories };
    Kind kind;
    std::string text;  // file or directory name (internal encoding)
};

struct CommandLine {
    bool batch = false;
    bool help = false;
    bool version = false;
    std::vector<CommandLineItem> items;
    std::string left_directory;   // empty when not given
    std::string right_directory;  // empty when not given
};

// argv[0] is skipped. Arguments are converted into the internal encoding.
CommandLine parse_command_line(int argc, const char* const* argv);

// The full path of the directory a panel starts in: the one given on the
// command line (empty: none), or the current one.
std::string start_directory(const std::string& given);

extern const char* const kUsageText;

}  // namespace app
