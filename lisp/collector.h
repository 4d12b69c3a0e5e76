// Mark-and-sweep collection of unreachable cells.
//
// The collector runs only from check_garbage, which the main loop calls
// between key commands (and start-up once after loading): never inside an
// evaluation, so cells referenced only from native frames are safe. A
// collection is due when (gc) asked for one, or one check after a chunk was
// found at least 90% but not completely full.
//
// Roots: the key bindings and other native owners (RootSource), the
// top-level form being loaded, every variable value and every user
// function's lambda. Permanent cells already carry mark 1.
#pragma once

namespace lisp {

class LispInterpreter;

void check_garbage(LispInterpreter& interpreter);
void collect_garbage(LispInterpreter& interpreter);

}  // namespace lisp
