/*
 * Carries a run from argument parsing to its exit code. Help and version are answered before any
 * interpreter exists; otherwise the interpreter is built, tied to the state and key map, and given
 * wex.ini and then the -f files. A batch run ends there, while a normal one opens the terminal and
 * hands it to a session. Loaded Lisp code may reach the state through the interpreter's host, so
 * that wiring comes before the first load.
 */
#include "app/application.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/app_state.h"
#include "app/broken_pipe.h"
#include "app/command_line.h"
#include "app/exe_directory.h"
#include "app/flush_before_wait.h"
#include "app/key_map.h"
#include "app/screen_session.h"
#include "lisp/collector.h"
#include "lisp/interpreter.h"
#include "lisp/message.h"
#include "screen/curses_backend.h"
#include "screen/keyboard.h"
#include "util/dbcs.h"
#include "util/encoding.h"

namespace app {

namespace {

constexpr int kExitNoTerminal = 1;

// The program's state, the interpreter it hosts and the key map, whose
// nodes the interpreter owns: the map goes first, the state last.
struct LispRuntime {
    AppState state;
    std::unique_ptr<lisp::LispInterpreter> interpreter;
    std::unique_ptr<KeyMap> keys;

    // The message interpreter and state.key_map are plain pointers, so they are cleared before
    // their targets die. The key map's destructor unregisters itself and gives back its nodes
    // through the interpreter, which must therefore still exist.
    ~LispRuntime() {
        lisp::set_message_interpreter(nullptr);
        state.key_map = nullptr;
        keys.reset();
        interpreter.reset();
    }
};

// The terminal is taken only after the -f files have loaded, so that their
// messages reach the standard error stream where the user can read them.
int run_full_screen(LispRuntime& lisp, const CommandLine& line) {
    screen::CursesBackend terminal;
    if (!terminal.open()) {
        lisp::write_stderr("wex: this terminal cannot show the full screen.\n");
        return kExitNoTerminal;
    }
    // The terminal is passed twice: as the source of keys and as the display to flush before a
    // wait.
    FlushBeforeWait keys(terminal, terminal);
    screen::set_key_source(&keys);
    lisp.state.terminal_handoff = &terminal.handoff();
    {
        // The inner block destroys the session while the hand-off, the key source and the terminal
        // are still in place.
        ScreenSession session(*lisp.interpreter, lisp.state, *lisp.keys);
        if (session.start(terminal, line.left_directory, line.right_directory)) session.run();
        session.finish();
    }
    // Both pointers lead to locals of this function, so they are cleared before those locals go
    // out of scope.
    lisp.state.terminal_handoff = nullptr;
    screen::set_key_source(nullptr);
    terminal.close();
    return kExitOk;
}

}  // namespace

void load_command_line_files(lisp::LispInterpreter& interpreter, const CommandLine& line) {
    for (const CommandLineItem& item : line.items) {
        switch (item.kind) {
        // The result is not looked at, so later items are still handled after a failed load; a
        // failing wex.ini, by contrast, ends run().
        case CommandLineItem::Kind::LoadFile: lisp::load_file(interpreter, item.text); break;
        case CommandLineItem::Kind::MissingFileName: lisp::write_stderr("Option -f requires filename.\n"); break;
        case CommandLineItem::Kind::TooManyDirectories:
            lisp::write_stderr("Warning: number of parameters is too many.\n");
            break;
        case CommandLineItem::Kind::Directory: break;
        }
    }
}

int run(int argc, char** argv, std::span<const lisp::BuiltinEntry> registry) {
    survive_broken_pipes();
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
    LispRuntime lisp;
    lisp.interpreter = std::make_unique<lisp::LispInterpreter>(kInitialCells, registry);
    if (!lisp.interpreter->ready()) {
        lisp::write_stderr("Fail to initialize Lisp module.\n");
        return kExitNoInterpreter;
    }
    AppState& state = lisp.state;
    lisp.interpreter->host = &state;
    lisp::set_message_interpreter(lisp.interpreter.get());
    lisp.keys = std::make_unique<KeyMap>(*lisp.interpreter);
    state.key_map = lisp.keys.get();
    state.exe_directory = find_exe_directory(argv[0], std::getenv("PATH"));
    // exe_directory ends in '/' or is empty, so the name is simply appended: "/opt/wex/" gives
    // "/opt/wex/wex.ini", and an empty one gives "wex.ini" in the current directory.
    if (lisp::load_file(*lisp.interpreter, state.exe_directory + "wex.ini") != 0) return kExitNoInitFile;
    load_command_line_files(*lisp.interpreter, line);
    if (line.batch) {
        lisp::check_garbage(*lisp.interpreter);
        return kExitOk;
    }
    return run_full_screen(lisp, line);
}

}  // namespace app
