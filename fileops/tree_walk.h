// A depth-first walk over a directory tree, and for copies and moves over
// a second tree beside it, in bounded memory and descriptors at any depth.
//
// Each directory's names are read whole on entering it (see
// directory_names.h); its descriptor and its counterpart's are kept in a
// DirectoryChain, so a tree of 3000 levels, far past PATH_MAX, is walked
// with a few dozen descriptors, every call relative to an open directory.
// The walk never follows a link and decides nothing: a visitor does the
// work on each entry and says whether to go into it.
//
// Between entries the walk asks the operation whether to go on; once it is
// stopped, every directory still open is left (finished, with the outcome
// Skipped) without looking at its remaining names.
#pragma once

#include <deque>
#include <string>

#include "fileops/directory_chain.h"
#include "fileops/directory_names.h"
#include "fileops/entry_status.h"
#include "fileops/unique_fd.h"

namespace fileops {

class Operation;

// How an entry ended, and the worst of a directory's entries.
enum class Outcome { Done, Skipped, Failed };
inline Outcome worse(Outcome a, Outcome b) { return a > b ? a : b; }

// A directory to go into: its descriptor, and its counterpart's in the
// second tree (left invalid when there is none).
struct Descent {
    UniqueFd source;
    FileId source_id;
    UniqueFd target;
    FileId target_id;
};

// Opens the directory name of dir_fd, never through a link, and reads its
// identity; false with errno set.
bool open_directory_at(int dir_fd, const char* name, UniqueFd& fd, FileId& id);

class TreeWalk;

class WalkVisitor {
public:
    virtual ~WalkVisitor() = default;
    // One entry of the directory the walk stands in; type is the d_type
    // the directory gave. True, with descent filled, goes into the entry.
    virtual bool visit(TreeWalk& walk, const char* name, unsigned char type, Descent& descent) = 0;
    // A directory visit went into, whose names could not be read (the
    // failure is reported); the walk stands where it was.
    virtual void not_entered(TreeWalk& /*walk*/, const char* /*name*/) {}
    // The walk is done with a directory it went into (the top one too) and
    // still stands in it; inside is the worst outcome of its entries. The
    // answer is the directory's outcome.
    virtual Outcome finish(TreeWalk& /*walk*/, Outcome inside) { return inside; }
    // The same directory once the walk stands in its parent again (not
    // for the top one).
    virtual void leave(TreeWalk& /*walk*/, const char* /*name*/, Outcome /*inside*/) {}
};

class TreeWalk {
public:
    // Paths (system encoding) of the top directory and its counterpart,
    // for messages; the walk adds the names below them.
    TreeWalk(Operation& operation, std::string source_path, std::string target_path);

    // Walks everything below the top directory whose descriptors top holds
    // (the top itself is the caller's). The worst outcome inside it.
    Outcome run(Descent top, WalkVisitor& visitor);

    // For the visitor: the directory the walk stands in.
    int source_fd() const { return source_.fd(); }
    int target_fd() const { return target_.fd(); }
    FileId target_id() const { return target_.id(); }
    const std::string& source_path() const { return source_path_; }
    const std::string& target_path() const { return target_path_; }
    std::string source_entry(const char* name) const { return source_path_ + "/" + name; }
    std::string target_entry(const char* name) const { return target_path_ + "/" + name; }
    Operation& operation() { return operation_; }

    // The outcome of the entry being visited (Done unless noted); for a
    // directory gone into, added to what is found inside it.
    void note(Outcome outcome) { entry_outcome_ = worse(entry_outcome_, outcome); }

private:
    struct Frame {
        DirectoryNames names;
        std::size_t next = 0;
        Outcome outcome = Outcome::Done;
        const char* name = "";         // in the parent frame's names
        std::size_t source_length = 0;  // of the parent's paths, to go back to
        std::size_t target_length = 0;
    };

    bool enter(Descent descent, const char* name, WalkVisitor& visitor);
    bool leave_frame(WalkVisitor& visitor);
    void visit_next(WalkVisitor& visitor);

    Operation& operation_;
    std::string source_path_;
    std::string target_path_;
    DirectoryChain source_;
    DirectoryChain target_;
    bool two_trees_ = false;
    // A deque: a frame never moves while the walk goes deeper, so names
    // handed out stay where they are until their frame is left.
    std::deque<Frame> frames_;
    Outcome entry_outcome_ = Outcome::Done;
    Outcome top_outcome_ = Outcome::Done;
};

}  // namespace fileops
