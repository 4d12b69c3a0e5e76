// Directories to remove when a signal ends the program (SIGTERM, SIGHUP,
// SIGINT): the archives' private temporary trees, which would otherwise
// stay in /tmp with everything extracted into them.
//
// Registering copies the path into a fixed table, so that the removal,
// run from the signal handler, touches no heap and calls only
// async-signal-safe functions (open, getdents64, unlinkat, fchmod, close).
// It never follows a link, and goes at most kCleanupDepth levels deep.
#pragma once

#include <string>

namespace util {

constexpr int kCleanupSlots = 8;
constexpr int kCleanupDepth = 64;

// path: absolute, system encoding. False when the table is full or the
// path too long; the tree is then only removed on a normal end.
bool register_signal_cleanup(const std::string& path);
void unregister_signal_cleanup(const std::string& path);

// Removes every registered tree. For a signal handler.
void run_signal_cleanup();

// The removal itself, relative to an open directory (closed afterwards).
void remove_tree_signal_safe(int dir_fd, int depth);

}  // namespace util
