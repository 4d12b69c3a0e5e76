/*
 * Joins the tables of built-ins from the interpreter and the other modules into one sorted list.
 * The first call to builtin_registry() copies the rows of each family into a vector and sorts it
 * with registry_order; later calls return a view of those same rows. A search that relies on the
 * order has to compare with registry_order too, since plain strcmp disagrees on one pair.
 */
#include "program/builtin_registry.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "app/session_builtins.h"
#include "app/shell_builtins.h"
#include "builtins/arithmetic.h"
#include "builtins/control.h"
#include "builtins/file_facts.h"
#include "builtins/file_operations.h"
#include "builtins/files.h"
#include "builtins/glob.h"
#include "builtins/list.h"
#include "builtins/output_text.h"
#include "builtins/path_strings.h"
#include "builtins/processes.h"
#include "builtins/strings.h"
#include "builtins/timing.h"
#include "commands/entry_commands.h"
#include "commands/mark_commands.h"
#include "commands/panel_commands.h"
#include "commands/prompt_commands.h"
#include "commands/string_match.h"
#include "commands/window_commands.h"
#include "lisp/interpreter.h"

namespace program {

using lisp::BuiltinEntry;

bool registry_order(const char* a, const char* b) {
    int order = std::strcmp(a, b);
    // Byte order, except that "string!=" stands before "string".
    if (order != 0 && a[0] == 's' && b[0] == 's') {
        std::string_view x(a), y(b);
        // By strcmp "string" comes first, being a prefix of "string!=". Both directions are
        // answered here so that swapping the arguments flips the result, as std::sort requires:
        // ("string!=", "string") gives true, the reverse false.
        if (x == "string!=" && y == "string") return true;
        if (x == "string" && y == "string!=") return false;
    }
    return order < 0;
}

std::span<const BuiltinEntry> builtin_registry() {
    // Static, so the returned span outlives the call; growing or reordering the vector later would
    // break views already handed out.
    static const std::vector<BuiltinEntry> rows = [] {
        const std::span<const BuiltinEntry> families[] = {
            builtins::kControlBuiltins,
            builtins::kListBuiltins,
            builtins::kFileBuiltins,
            builtins::kFileFactBuiltins,
            builtins::kOutputTextBuiltins,
            builtins::kFileOperationBuiltins,
            builtins::kProcessBuiltins,
            builtins::kTimingBuiltins,
            builtins::kArithmeticBuiltins,
            builtins::kStringBuiltins,
            builtins::kGlobBuiltins,
            builtins::kPathStringBuiltins,
            app::kShellBuiltins,
            app::kSessionBuiltins,
            commands::kPanelCommands,
            commands::kEntryCommands,
            commands::kPromptCommands,
            commands::kMarkCommands,
            commands::kStringMatchCommands,
            commands::kWindowCommands,
        };
        std::vector<BuiltinEntry> all;
        for (auto family : lisp::core_builtins()) all.insert(all.end(), family.begin(), family.end());
        for (auto family : families) all.insert(all.end(), family.begin(), family.end());
        // Rows with equal names are all kept, and std::sort leaves their relative order
        // unspecified.
        std::sort(all.begin(), all.end(), [](const BuiltinEntry& x, const BuiltinEntry& y) {
            return registry_order(x.name, y.name);
        });
        return all;
    }();
    return rows;
}

}  // namespace program
