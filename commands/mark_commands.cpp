#include "commands/mark_commands.h"

#include <string>
#include <string_view>
#include <unordered_set>

#include "app/app_state.h"
#include "commands/family.h"
#include "lisp/message.h"
#include "panels/directory.h"

namespace commands {

namespace {

std::string_view last_component(std::string_view path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// (set-marks NAMES): in the active panel exactly the entries named in
// NAMES (a list of strings) carry a mark afterwards; ".." never does. The
// number of entries marked.
Cell* bi_set_marks(LispInterpreter& interpreter, Cell* args, int) {
    Cell* names = lisp::car(args);
    std::unordered_set<std::string_view> wanted;
    for (Cell* node = names; node; node = lisp::cdr(node)) {
        if (!lisp::is_cons(node) || !lisp::is_string(node->car)) {
            lisp::lisp_message(1, "(set-marks <names>)\n");
            return nullptr;
        }
        wanted.insert(last_component(node->car->text));
    }
    panels::Directory* panel = app::state_of(interpreter).active();
    if (!panel) return nullptr;
    int marked = 0;
    for (int i = 0; i < panel->getNumberOfFiles(); ++i) {
        panels::FileEntry* entry = panel->getNth(i);
        bool want = entry->getName() != ".." && wanted.count(entry->getName()) != 0;
        if (want != (entry->isMarked() != 0)) panel->toggleMark(i);
        marked += want ? 1 : 0;
    }
    return lisp::make_integer(interpreter, marked);
}

}  // namespace

const lisp::BuiltinEntry kMarkCommands[1] = {
    {"set-marks", FunctionKind::Builtin, 1, bi_set_marks},
};

}  // namespace commands
