// Which built-ins only borrow their argument list. A family is listed here
// once every handler in it has been checked: none returns the list or a tail
// of it, or stores a cell of it anywhere (a handler such as list, which
// returns its argument list, must never be listed).
#include <span>

#include "builtins/arithmetic.h"
#include "builtins/glob.h"
#include "builtins/path_strings.h"
#include "builtins/strings.h"
#include "lisp/builtin.h"
#include "lisp/handler_set.h"

namespace lisp {

bool borrows_argument_list(Handler handler) {
    static const HandlerSet borrowing{
        builtins::kArithmeticBuiltins,
        builtins::kStringBuiltins,
        builtins::kGlobBuiltins,
        builtins::kPathStringBuiltins,
    };
    return borrowing.contains(handler);
}

}  // namespace lisp
