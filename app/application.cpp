#include "app/application.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/command_line.h"
#include "app/exe_directory.h"
#include "lisp/collector.h"
#include "lisp/interpreter.h"
#include "lisp/message.h"
#include "util/dbcs.h"
#include "util/encoding.h"

namespace app {

namespace {

void load_command_line_files(lisp::LispInterpreter& interpreter, const CommandLine& line) {
    for (const CommandLineItem& item : line.items) {
        switch (item.kind) {
        case CommandLineItem::Kind::LoadFile: lisp::load_file(interpreter, item.text); break;
        case CommandLineItem::Kind::MissingFileName: lisp::write_stderr("Option -f requires filename.\n"); break;
        case CommandLineItem::Kind::TooManyDirectories:
            lisp::write_stderr("Warning: number of parameters is too many.\n");
            break;
        case CommandLineItem::Kind::Directory: break;
        }
    }
}

}  // namespace

int run(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    util::encoding_init();
    CommandLine line = parse_command_line(argc, argv);
    if (line.help) {
        std::fputs(kUsageText, stdout);
        return kExitOk;
    }
    if (line.version) {
        std::printf("%s\n", kBanner);
        return kExitOk;
    }

    util::nls_init();
    lisp::write_stderr(std::string(kBanner) + "\n");
    auto interpreter = std::make_unique<lisp::LispInterpreter>(kInitialCells);
    if (!interpreter->ready()) {
        lisp::write_stderr("Fail to initialize Lisp module.\n");
        return kExitNoInterpreter;
    }
    std::string exe_directory = find_exe_directory(argv[0], std::getenv("PATH"));
    if (lisp::load_file(*interpreter, exe_directory + "wex.ini") != 0) {
        interpreter.reset();
        return kExitNoInitFile;
    }
    load_command_line_files(*interpreter, line);
    if (!line.batch) {
        lisp::write_stderr("wex: the full-screen mode is not available in this build; use --batch.\n");
        return 1;
    }
    lisp::check_garbage(*interpreter);
    interpreter.reset();
    return kExitOk;
}

}  // namespace app
