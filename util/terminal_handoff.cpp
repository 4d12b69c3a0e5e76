/*
 * Holds one program-wide pointer, not owned here and null until a hand-off is set.
 */
#include "util/terminal_handoff.h"

namespace util {

namespace {
TerminalHandoff* current_handoff = nullptr;
}

void set_terminal_handoff(TerminalHandoff* handoff) { current_handoff = handoff; }
TerminalHandoff* terminal_handoff() { return current_handoff; }

}  // namespace util
