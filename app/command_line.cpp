/*
 * Turns the arguments into a CommandLine in one left-to-right pass and works out the directory a
 * panel starts in. Flags become booleans, while files, directories and mistakes are queued as
 * items, so the parser prints nothing itself and leaves the warnings to the code that walks the
 * items.
 */
#include "app/command_line.h"

#include <cstring>

#include "util/encoding.h"
#include "util/path.h"

namespace app {

const char* const kUsageText =
    "usage: wex [--batch] [-f file | -ffile]... [left-directory [right-directory]]\n"
    "  -f file     load a Lisp file after wex.ini (may be repeated)\n"
    "  --batch     load wex.ini and the -f files, then end without opening the screen\n"
    "  --help      show this text\n"
    "  --version   show the version\n";

CommandLine parse_command_line(int argc, const char* const* argv) {
    CommandLine line;
    int directories = 0;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--batch") == 0) {
            line.batch = true;
        } else if (std::strcmp(arg, "--help") == 0) {
            line.help = true;
        } else if (std::strcmp(arg, "--version") == 0) {
            // This is a prefix test: "-fa.l" loads "a.l", while a bare "-f" consumes the next
            // argument, even one that starts with a dash.
            line.version = true;
        } else if (std::strncmp(arg, "-f", 2) == 0) {
            if (arg[2] != '\0') {
                line.items.push_back({CommandLineItem::Kind::LoadFile, util::to_internal(arg + 2)});
            } else if (i + 1 < argc) {
                line.items.push_back({CommandLineItem::Kind::LoadFile, util::to_internal(argv[++i])});
            } else {
                line.items.push_back({CommandLineItem::Kind::MissingFileName, {}});
            }
        } else if (arg[0] == '-') {
            // other options are ignored
        } else if (directories < 2) {
            std::string directory = util::to_internal(arg);
            (directories++ == 0 ? line.left_directory : line.right_directory) = directory;
            line.items.push_back({CommandLineItem::Kind::Directory, directory});
        } else {
            line.items.push_back({CommandLineItem::Kind::TooManyDirectories, util::to_internal(arg)});
        }
    }
    return line;
}

std::string start_directory(const std::string& given) {
    return util::full_file_system_path(given.empty() ? util::current_directory() : given);
}

}  // namespace app
