// What the file-operation tests share: scratch directories on the build
// tree's file system and on another one, the fixture tree of every kind
// of entry, a description of entries and trees to compare, an observer
// that records, and running the engine as an ordinary user.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "fileops/file_operations.h"
#include "fileops/observer.h"

namespace fileopstest {

// The user the permission cases run as: root ignores permissions.
constexpr uid_t kNobody = 65534;

// A fresh directory (mode 0755) that goes, with everything in it, when the
// object goes; under base, which must exist.
class ScratchDir {
public:
    explicit ScratchDir(const std::string& base);
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return path_; }
    std::string at(const std::string& relative) const { return path_ + "/" + relative; }

private:
    std::string path_;
};

// A directory under the build tree, and one on another file system
// (/dev/shm when its device differs); empty when there is none.
std::string build_scratch_base();
std::string other_file_system_base();

// The fixture tree, under root/src, with root/outside beside it:
//   file.txt         "plain file\n", 0640, old times, an extended attribute,
//                    owned by kNobody when made by root
//   hard-a, hard-b   two names of one file
//   link-to-file     -> file.txt
//   link-to-dir-in   -> sub
//   link-to-dir-out  -> root/outside (holding kept.txt)
//   self             -> .
//   dangling         -> no-such-file
//   fifo             a fifo, 0620
//   sparse.bin       4 MiB, data at 0 and at 3 MiB only
//   sub/inner.txt, sub/deeper/more.txt; sub is 0750
//   locked/          0000, holding hidden.txt
//   unreadable.txt   0000
// owner: who owns the tree (kNobody for the permission cases).
void build_fixture(const std::string& root, uid_t owner = 0);

// The names of the fixture's top directory.
extern const std::vector<std::string> kFixtureNames;
constexpr off_t kSparseSize = 4 << 20;

// One entry without following it: kind, permission bits, and what it
// holds (a file's bytes, a link's text), e.g. "file 0640 plain file\n".
std::string describe(const std::string& path);
// Every entry below root, one "relative: description" line each, sorted.
std::string describe_tree(const std::string& root);
bool exists(const std::string& path);
std::string contents(const std::string& path);
std::string link_text(const std::string& path);
struct stat status_of(const std::string& path);

// Records what the engine reports and answers its questions from a list
// (the last answer repeats; No when the list is empty).
class RecordingObserver : public fileops::OperationObserver {
public:
    std::vector<fileops::Decision> answers;
    std::vector<std::string> questions;  // "overwrite SOURCE TARGET" or "delete PATH"
    std::vector<std::string> failures;   // "PATH: CAUSE"
    int progress_calls = 0;
    std::function<bool()> stop;          // stop_requested, when set

    fileops::Decision overwrite(const std::string& source, const std::string& target) override;
    fileops::Decision delete_directory(const std::string& path) override;
    void failed(const fileops::Failure& failure) override;
    void progress(const fileops::Progress&) override { ++progress_calls; }
    bool stop_requested() override { return stop && stop(); }

    // The failures, sorted, one line each.
    std::string failure_text() const;

private:
    fileops::Decision next_answer();
    std::size_t given_ = 0;
};

// "done skipped failed[ stopped]" of a summary.
std::string counts(const fileops::Summary& summary);

// Runs work in a child process as kNobody (no supplementary groups) and
// answers what it printed into the string it was given; "CHILD FAILED"
// when the child could not drop its privileges or did not end normally.
std::string run_as_nobody(const std::function<std::string()>& work);
// The same in a child with other limits set first (RLIMIT_NOFILE ...).
std::string run_in_child(const std::function<std::string()>& work);

}  // namespace fileopstest
