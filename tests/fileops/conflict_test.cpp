// A source meeting a target of the same name, of each kind, with each
// answer to the question, for copy and both kinds of move. Checked in the
// file system: what the target is afterwards, that nothing was written
// through a link or into a hard-linked twin, and what the summary counted.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "tests/fileops/fileops_support.h"

namespace fileopstest {
namespace {

using fileops::Decision;

// The operation also decides where the targets live: for MoveAcross they go under a second file
// system, otherwise under the same base as the sources.
enum class Op { Copy, MoveSame, MoveAcross };

// These words become part of the test names through case_name, so they must stay plain letters
// without spaces.
std::ostream& operator<<(std::ostream& out, Op op) {
    return out << (op == Op::Copy ? "Copy" : op == Op::MoveSame ? "MoveWithinFileSystem" : "MoveAcrossFileSystems");
}

// Opening with "w" follows links, so setups use it on paths that do not exist yet. The ASSERT
// leaves this helper alone, and the calling test goes on.
void write(const std::string& path, const std::string& text) {
    FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr) << path;
    std::fputs(text.c_str(), file);
    std::fclose(file);
}

// Where a case runs: S holds the sources, T the targets, V things the
// targets point to or share.
struct Dirs {
    // T and V share one scratch directory even when S is on another file system, because the
    // setups make hard links between them and a hard link cannot cross file systems.
    std::string S, T, V;
};

// One meeting of source and target. The counts read done, skipped, failed, with " stopped" added
// when the operation was stopped. The number of questions is checked as well: 0 means the case was
// refused without asking, whatever answer stood ready.
struct ConflictCase {
    const char* name;
    std::function<void(const Dirs&)> setup;  // S/a is made as "new a\n" before
    std::vector<Decision> answers;
    const char* counts;  // of the summary for the entries S/a (and S/b when made)
    std::function<void(const Dirs&, Op)> check;
    int questions;
    friend std::ostream& operator<<(std::ostream& out, const ConflictCase& c) { return out << c.name; }
};

// The source is gone after a completed move and stays otherwise.
void source_after(const Dirs& d, Op op, bool moved, const std::string& name = "a") {
    // A copy always keeps its source, so only a move that went through may leave "missing".
    if (op != Op::Copy && moved) EXPECT_EQ(describe(d.S + "/" + name), "missing");
    else EXPECT_EQ(contents(d.S + "/" + name), "new " + name + "\n");
}

const ConflictCase kCases[] = {
    {"FileReplacedOnYesAndItsTwinKept",
     [](const Dirs& d) {
         write(d.T + "/a", "old a\n");
         link((d.T + "/a").c_str(), (d.V + "/twin").c_str());
     },
     {Decision::Yes}, "1 0 0",
     [](const Dirs& d, Op op) {
         // Both names shared one inode before. Truncating the old target in place would have
         // changed the twin as well, so the two differ only if the target got a new inode.
         EXPECT_EQ(contents(d.T + "/a"), "new a\n");
         EXPECT_EQ(contents(d.V + "/twin"), "old a\n") << "a hard-linked twin is not written through";
         source_after(d, op, true);
     },
     1},
    {"FileKeptOnNo", [](const Dirs& d) { write(d.T + "/a", "old a\n"); }, {Decision::No}, "0 1 0",
     [](const Dirs& d, Op op) {
         EXPECT_EQ(contents(d.T + "/a"), "old a\n");
         source_after(d, op, false);
     },
     1},
    {"LinkReplacedItselfOnYes",
     [](const Dirs& d) {
         write(d.V + "/victim", "victim\n");
         symlink((d.V + "/victim").c_str(), (d.T + "/a").c_str());
     },
     {Decision::Yes}, "1 0 0",
     [](const Dirs& d, Op op) {
         // The description comes from lstat, so a link still in place would read "link -> ..."
         // here even if its text matched.
         EXPECT_EQ(describe(d.T + "/a"), "file 0644 new a\n") << "the link itself is replaced";
         EXPECT_EQ(contents(d.V + "/victim"), "victim\n") << "what it pointed to is untouched";
         source_after(d, op, true);
     },
     1},
    {"LinkKeptOnNo", [](const Dirs& d) { symlink("elsewhere", (d.T + "/a").c_str()); }, {Decision::No}, "0 1 0",
     [](const Dirs& d, Op op) {
         EXPECT_EQ(describe(d.T + "/a"), "link -> elsewhere");
         source_after(d, op, false);
     },
     1},
    {"DanglingLinkReplacedWithoutCreatingItsTarget",
     [](const Dirs& d) { symlink((d.V + "/planted").c_str(), (d.T + "/a").c_str()); }, {Decision::Yes}, "1 0 0",
     [](const Dirs& d, Op op) {
         EXPECT_EQ(describe(d.T + "/a"), "file 0644 new a\n");
         EXPECT_FALSE(exists(d.V + "/planted")) << "a planted link is never written through";
         source_after(d, op, true);
     },
     1},
    {"FifoReplacedWithoutBlocking", [](const Dirs& d) { mkfifo((d.T + "/a").c_str(), 0644); }, {Decision::Yes},
     "1 0 0",
     [](const Dirs& d, Op op) {
         // Opening a fifo for writing waits until a reader appears. An operation that opened the
         // target itself would hang this test instead of failing it.
         EXPECT_EQ(describe(d.T + "/a"), "file 0644 new a\n");
         source_after(d, op, true);
     },
     1},
    {"DirectoryNeverReplacedByAFile",
     [](const Dirs& d) {
         mkdir((d.T + "/a").c_str(), 0755);
         write(d.T + "/a/inside", "inside\n");
     },
     {Decision::Yes}, "0 0 1",
     [](const Dirs& d, Op op) {
         // The Yes on offer is not used: the entry counts as failed with no question asked, and
         // the directory keeps its file.
         EXPECT_EQ(contents(d.T + "/a/inside"), "inside\n");
         source_after(d, op, false);
     },
     0},
    {"SameFileThroughAHardLinkRefused",
     [](const Dirs& d) {
         // The source is V/a here, a hard link of the target T/a (one file
         // system, whichever operation).
         write(d.V + "/a", "new a\n");
         // Because V/a exists, the test body takes it as the source in place of S/a.
         link((d.V + "/a").c_str(), (d.T + "/a").c_str());
     },
     {Decision::Yes}, "0 0 1",
     [](const Dirs& d, Op) {
         EXPECT_EQ(contents(d.T + "/a"), "new a\n");
         EXPECT_EQ(contents(d.V + "/a"), "new a\n");
         // Two links left show that neither name was removed. Source and target are one file, so
         // deleting the target first would be the first step to losing the data.
         EXPECT_EQ(status_of(d.T + "/a").st_nlink, 2u);
     },
     0},
    {"AllAnswersEveryLaterQuestion",
     [](const Dirs& d) {
         // S/b makes the test body pass a second source. The No after All would be given to a
         // second question, so "2 0 0" with one question shows that All was remembered.
         write(d.S + "/b", "new b\n");
         write(d.T + "/a", "old a\n");
         write(d.T + "/b", "old b\n");
     },
     {Decision::All, Decision::No}, "2 0 0",
     [](const Dirs& d, Op op) {
         EXPECT_EQ(contents(d.T + "/a") + contents(d.T + "/b"), "new a\nnew b\n");
         source_after(d, op, true, "b");
     },
     1},
    {"NoneAnswersEveryLaterQuestion",
     [](const Dirs& d) {
         // The mirror of the case before: a Yes waits for a second question that must not come,
         // and both entries count as skipped.
         write(d.S + "/b", "new b\n");
         write(d.T + "/a", "old a\n");
         write(d.T + "/b", "old b\n");
     },
     {Decision::None, Decision::Yes}, "0 2 0",
     [](const Dirs& d, Op op) {
         EXPECT_EQ(contents(d.T + "/a") + contents(d.T + "/b"), "old a\nold b\n");
         source_after(d, op, false, "b");
     },
     1},
    {"StopEndsTheOperation",
     [](const Dirs& d) {
         // The entry that was asked about and the one not reached both count as skipped, which
         // gives 2 after a single question.
         write(d.S + "/b", "new b\n");
         write(d.T + "/a", "old a\n");
         write(d.T + "/b", "old b\n");
     },
     {Decision::Stop, Decision::Yes}, "0 2 0 stopped",
     [](const Dirs& d, Op op) {
         EXPECT_EQ(contents(d.T + "/a") + contents(d.T + "/b"), "old a\nold b\n");
         source_after(d, op, false, "b");
     },
     1},
};

// Three operations with eleven cases each make 33 tests, every one in fresh directories.
class Conflicts : public ::testing::TestWithParam<std::tuple<Op, ConflictCase>> {};

// Builds S, T and V, makes S/a, lets the case add its part, runs the operation with the scripted
// answers and then compares the summary, the number of questions and the file system.
TEST_P(Conflicts, EndInTheFileSystemAsAnswered) {
    auto [op, c] = GetParam();
    ScratchDir scratch(build_scratch_base());
    std::string target_base = op == Op::MoveAcross ? other_file_system_base() : build_scratch_base();
    if (target_base.empty()) GTEST_SKIP() << "no second file system here (neither /dev/shm nor a private tmpfs)";
    ScratchDir target(target_base);
    Dirs d{scratch.at("S"), target.at("T"), target.at("V")};
    for (const std::string& dir : {d.S, d.T, d.V}) ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
    // The descriptions expect mode 0644, which fopen's 0666 gives only under this mask. It has to
    // be set before the first file is written.
    umask(022);
    write(d.S + "/a", "new a\n");
    c.setup(d);

    // V/a exists only in the hard link case, so its presence selects the source.
    std::vector<std::string> sources = {exists(d.V + "/a") ? d.V + "/a" : d.S + "/a"};
    if (exists(d.S + "/b")) sources.push_back(d.S + "/b");
    RecordingObserver observer;
    observer.answers = c.answers;
    fileops::Summary summary = op == Op::Copy ? fileops::copy_entries(sources, d.T, observer)
                                              : fileops::move_entries(sources, d.T, observer);
    EXPECT_EQ(counts(summary), c.counts) << observer.failure_text();
    EXPECT_EQ(static_cast<int>(observer.questions.size()), c.questions);
    c.check(d, op);
    // No partial file or other leftover beside the targets.
    for (const std::string& line : {describe_tree(d.T)})
        EXPECT_EQ(line.find(".wex-partial"), std::string::npos) << line;
}

// Joins both parameters into a name such as Copy_FileKeptOnNo. The names must be unique within the
// suite, so two cases may not share one.
std::string case_name(const ::testing::TestParamInfo<Conflicts::ParamType>& info) {
    std::ostringstream out;
    out << std::get<0>(info.param) << "_" << std::get<1>(info.param).name;
    return out.str();
}

INSTANTIATE_TEST_SUITE_P(EachKind, Conflicts,
                         ::testing::Combine(::testing::Values(Op::Copy, Op::MoveSame, Op::MoveAcross),
                                            ::testing::ValuesIn(kCases)),
                         case_name);

}  // namespace
}  // namespace fileopstest
