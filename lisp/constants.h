// The built-in integer constants: attribute bits (A_), colours (C_), key
// codes (K_), spawn modes (P_), sort types (ST_) and boolean words.
#pragma once

#include <span>

#include "lisp/variable_table.h"

namespace lisp {

std::span<const ConstantEntry> constant_table();

}  // namespace lisp
