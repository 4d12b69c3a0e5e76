// Sizes and dates as Lisp values. Lisp integers have 32 bits, files have
// 64: a size is an integer while it fits in 31 bits and a string of its
// decimal digits beyond, and every built-in that takes a size takes both.
// A date is the list (year month day hour minute second) of the local
// time, the year in full, so an init file can format it with sprintf.
#pragma once

#include <cstdint>

#include "lisp/cell.h"
#include "util/local_time.h"

namespace builtins {

lisp::Cell* size_value(lisp::LispInterpreter& interpreter, std::uint64_t size);
// False for anything but a non-negative integer or a string of at most 20
// decimal digits that fits in 64 bits.
bool size_of(const lisp::Cell* value, std::uint64_t& size);

lisp::Cell* date_value(lisp::LispInterpreter& interpreter, const util::LocalStamp& stamp);
// False for anything but a list of six integers.
bool date_of(const lisp::Cell* value, util::LocalStamp& stamp);

}  // namespace builtins
