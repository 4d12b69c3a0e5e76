// The file-operation built-ins: copy, move and delete of whole trees with
// the safety of cp -a, mv and rm -r --one-file-system (see
// fileops/file_operations.h), making a directory with its parents, and
// looking at an entry without following it. The questions stay in Lisp:
// an operation calls the function the script names for each conflict.
// These stand beside the catalogue; copy-file, rename, rm-fr and the
// others keep their own behaviour.
#pragma once

#include "lisp/builtin.h"

namespace builtins {

extern const lisp::BuiltinEntry kFileOperationBuiltins[6];

}  // namespace builtins
