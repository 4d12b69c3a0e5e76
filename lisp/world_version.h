// A number that changes whenever something a Lisp call could see or leave
// behind changes: a built-in with an effect ran (a variable set, a
// function defined, a file touched, a cell changed in place), a cell or a
// text was made, a message was given, an interpreter came or went.
//
// While it stays the same, calling the same function with the same
// arguments again does exactly what the last call did, so a caller that
// saw a call leave it unchanged may keep that call's answer instead of
// asking again: nothing could tell the difference.
#pragma once

#include <cstdint>

namespace lisp {

namespace detail {
inline std::uint64_t world_version = 1;
}

// Never 0, so that 0 can stand for "no version".
inline std::uint64_t world_version() { return detail::world_version; }
inline void note_world_change() { ++detail::world_version; }

}  // namespace lisp
