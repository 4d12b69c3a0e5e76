// Which built-ins may change files or run programs: every file built-in
// (the few that only look are counted too; that costs nothing but a
// second read) and every process built-in.
#include <span>

#include "builtins/files.h"
#include "builtins/processes.h"
#include "lisp/builtin.h"

namespace lisp {

bool acts_outside(Handler handler) {
    const std::span<const BuiltinEntry> families[] = {
        builtins::kFileBuiltins,
        builtins::kProcessBuiltins,
    };
    for (auto family : families)
        for (const BuiltinEntry& row : family)
            if (row.handler == handler) return true;
    return false;
}

}  // namespace lisp
