// The file operations behind the file manager's copy, move and delete,
// with the semantics of cp -a -P, mv and rm -r --one-file-system (see
// entry_copy.h, tree_move.h, tree_delete.h). Paths are in the system
// encoding. The questions, the failures, the progress and the stop go
// through the observer (see observer.h).
//
// The summary counts the entries as they were given: an entry is done
// when it and everything in it was done, skipped when the user declined
// it or something in it (or the operation was stopped before it was
// complete), and failed when anything in it failed.
#pragma once

#include <string>
#include <vector>

#include "fileops/observer.h"
#include "fileops/tree_walk.h"

namespace fileops {

struct Summary {
    std::vector<Outcome> outcomes;  // one per entry given, in order
    bool stopped = false;

    int count(Outcome outcome) const;
};

// Into the directory destination, each under its own name; or one entry,
// when destination is no directory, under that name.
Summary copy_entries(const std::vector<std::string>& sources, const std::string& destination,
                     OperationObserver& observer);
Summary move_entries(const std::vector<std::string>& sources, const std::string& destination,
                     OperationObserver& observer);
// Every top-level directory is one of the observer's questions.
Summary delete_entries(const std::vector<std::string>& paths, OperationObserver& observer);

}  // namespace fileops
