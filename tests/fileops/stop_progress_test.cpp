// Stopping and progress: a stop takes effect within a file and removes its
// part; progress comes once its interval has passed and says where the
// work is. The question (answered after a pause) makes the interval pass
// before the data moves.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "fileops/make_directories.h"
#include "tests/fileops/fileops_support.h"

namespace fileopstest {
namespace {

// The cases give copy_entries and move_entries an observer that sleeps inside its overwrite
// answer, so the engine's clock runs past an interval at a known point. Pair supplies what
// provokes that question: a source and a target directory already holding a file of the same name.
// The observer keeps the last progress report, which the cases read once the call has returned.
// The last case stands apart and checks what make_directories reports about the first directory
// made and the place of a failure.
class SlowAnswer : public RecordingObserver {
public:
    int pause_ms = 0;
    fileops::Progress last;
    // A string of its own, so the text outlives the call whatever type Progress::name has.
    std::string last_name;

    fileops::Decision overwrite(const std::string& source, const std::string& target) override {
        // Sleeps at every question, before the base class records it and takes the next answer
        // from the list.
        std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms));
        return RecordingObserver::overwrite(source, target);
    }
    void progress(const fileops::Progress& progress) override {
        // The base class does the counting; without this call progress_calls would stay 0.
        RecordingObserver::progress(progress);
        last = progress;
        last_name = progress.name;
    }
};

// Returns void because ASSERT_NE needs it; a failure there leaves only this helper, and the
// calling test goes on.
void write(const std::string& path, const std::string& text) {
    FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs(text.c_str(), file);
    std::fclose(file);
}

struct Pair {
    // Must stay the first member: members are initialised in the order declared, and the paths
    // below are built from it.
    ScratchDir scratch{build_scratch_base()};
    std::string source = scratch.at("a.txt");
    std::string target_dir = scratch.at("T");
    std::string target = scratch.at("T/a.txt");
    Pair() {
        mkdir(target_dir.c_str(), 0755);
        write(source, std::string(1 << 20, 'n'));
        // The existing file makes the engine ask before it overwrites, and SlowAnswer pauses only
        // there. Its 4 bytes are also easy to tell from the 1 MiB source.
        write(target, "old\n");
    }
};

TEST(Stop, InTheMiddleOfACopyRemovesThePartAndKeepsTheOld) {
    Pair pair;
    SlowAnswer observer;
    observer.answers = {fileops::Decision::Yes};
    // 50 + 20 = 70 ms, so a check for a stop is already due when the answer is given.
    observer.pause_ms = fileops::kStopCheckIntervalMs + 20;
    observer.stop = [] { return true; };
    fileops::Summary summary = fileops::copy_entries({pair.source}, pair.target_dir, observer);
    // The interrupted entry counts as skipped, not as failed.
    EXPECT_EQ(counts(summary), "0 1 0 stopped");
    EXPECT_EQ(contents(pair.target), "old\n");
    // The first newline is the file's own and the second ends its line in the description. Being
    // the whole listing, it also rules out a leftover under another name. The 0644 is what fopen
    // gives under a umask of 022.
    EXPECT_EQ(describe_tree(pair.target_dir), "a.txt: file 0644 old\n\n") << "no partial file beside it";
}

TEST(Stop, OfAMoveKeepsTheSource) {
    Pair pair;
    SlowAnswer observer;
    observer.answers = {fileops::Decision::Yes};
    observer.pause_ms = fileops::kStopCheckIntervalMs + 20;
    observer.stop = [] { return true; };
    // Within one file system a move is a single rename, with no data to interrupt, so the target
    // has to be on another.
    std::string other = other_file_system_base();
    if (other.empty()) GTEST_SKIP() << "no second file system here";
    ScratchDir there(other);
    // Without a file of this name there would be no question, hence no pause.
    write(there.at("a.txt"), "old\n");
    fileops::Summary summary = fileops::move_entries({pair.source}, there.path(), observer);
    EXPECT_EQ(counts(summary), "0 1 0 stopped");
    EXPECT_EQ(contents(there.at("a.txt")), "old\n");
    EXPECT_EQ(contents(pair.source).size(), 1u << 20);
}

TEST(Progress, ComesAfterItsIntervalAndNamesTheEntry) {
    Pair pair;
    SlowAnswer observer;
    observer.answers = {fileops::Decision::Yes};
    // 100 + 20 = 120 ms, enough for a report to be due once the copy starts.
    observer.pause_ms = fileops::kProgressIntervalMs + 20;
    fileops::Summary summary = fileops::copy_entries({pair.source}, pair.target_dir, observer);
    EXPECT_EQ(counts(summary), "1 0 0");
    // Asserted first, since last and last_name hold nothing from the engine until a report has
    // come.
    ASSERT_GE(observer.progress_calls, 1);
    EXPECT_EQ(observer.last_name, "a.txt");
    EXPECT_EQ(observer.last.total, 1u);
    EXPECT_EQ(observer.last.bytes_total, 1u << 20);
    EXPECT_EQ(contents(pair.target), std::string(1 << 20, 'n'));
}

// The entries are counted when the first progress is due: the whole tree,
// the part already done included.
TEST(Progress, CountsTheTreeWhenFirstShown) {
    ScratchDir scratch(build_scratch_base());
    ASSERT_EQ(mkdir(scratch.at("d").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(scratch.at("T").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(scratch.at("T/d").c_str(), 0755), 0);
    write(scratch.at("d/a"), "a");
    write(scratch.at("d/b"), "b");
    write(scratch.at("d/c"), "c");
    // Of the three files only b has a namesake in T/d, so the pause for a file falls at b.
    write(scratch.at("T/d/b"), "old");
    SlowAnswer observer;
    observer.answers = {fileops::Decision::Yes};
    observer.pause_ms = fileops::kProgressIntervalMs + 20;
    fileops::Summary summary = fileops::copy_entries({scratch.at("d")}, scratch.at("T"), observer);
    EXPECT_EQ(counts(summary), "1 0 0");
    ASSERT_GE(observer.progress_calls, 1);
    EXPECT_FALSE(observer.last.counting);
    EXPECT_EQ(observer.last.total, 4u) << "d and its three files";
    EXPECT_LT(observer.last.done, 4u) << "shown while b is copied";
}

TEST(Progress, NeverComesBeforeItsInterval) {
    Pair pair;
    // The plain recorder answers without a pause; the case relies on 1 MiB being copied within the
    // 100 ms.
    RecordingObserver observer;
    observer.answers = {fileops::Decision::Yes};
    fileops::copy_entries({pair.source}, pair.target_dir, observer);
    EXPECT_EQ(observer.progress_calls, 0);
}

TEST(MakeDirectories, MakesTheMissingParentsAndSaysWhichCameFirst) {
    ScratchDir scratch(build_scratch_base());
    ASSERT_EQ(mkdir(scratch.at("a").c_str(), 0755), 0);
    fileops::MadeDirectories made = fileops::make_directories(scratch.at("a/b/c"));
    EXPECT_EQ(made.error, 0);
    // a existed, so the topmost new directory is a/b, although the call made a/b/c as well.
    EXPECT_EQ(made.first_made, scratch.at("a/b"));
    EXPECT_EQ(describe(scratch.at("a/b/c")), "dir 0755");

    made = fileops::make_directories(scratch.at("a/b/c"));
    EXPECT_EQ(made.error, EEXIST) << "nothing to make";
    EXPECT_EQ(made.failed_at, scratch.at("a/b/c"));

    write(scratch.at("file"), "x");
    made = fileops::make_directories(scratch.at("file/d"));
    EXPECT_EQ(made.error, ENOTDIR);
    // The failure is placed at the regular file that blocks the way, not at the full path asked
    // for.
    EXPECT_EQ(made.failed_at, scratch.at("file"));
}

}  // namespace
}  // namespace fileopstest
