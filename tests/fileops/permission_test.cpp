// The fixture tree, owned by an ordinary user, worked on as that user:
// what cannot be read fails with its cause and is never counted as done,
// nothing is left half made, and a move never loses what it could not copy.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/fileops/fileops_support.h"

namespace fileopstest {
namespace {

// Each case has root build a tree owned by kNobody, runs one engine call in a child through
// run_as_nobody, and compares the text that comes back with a literal. The observer lives and dies
// in the child, so counts and failures reach the parent only as the string made here. The parent
// is still root and then looks at the disk itself, where permissions do not hinder it. Because
// failure_text sorts its lines, the expected text does not depend on the order in which the engine
// met the failures.
std::string result_text(const fileops::Summary& summary, const RecordingObserver& observer) {
    return counts(summary) + "\n" + observer.failure_text();
}

// The fixture tree of nobody, in a scratch directory nobody may write.
class AsNobody : public ::testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "only root can work as another user and give it the fixture";
        ASSERT_FALSE(scratch.path().empty());
        build_fixture(scratch.path(), kNobody);
        // build_fixture gives away only what it makes; the scratch directory itself is root's with
        // mode 0755. Without this, the user could neither make "copy" in it nor rename or remove
        // src.
        ASSERT_EQ(chown(scratch.path().c_str(), kNobody, kNobody), 0);
    }
    std::string src() const { return scratch.at("src"); }

    ScratchDir scratch{build_scratch_base()};
};

TEST_F(AsNobody, CopyFailsTheUnreadableWithTheirCauseAndCopiesTheRest) {
    std::string target = scratch.at("copy");
    std::string got = run_as_nobody([&] {
        // Made in the child so that it belongs to the user. As it exists, the tree lands below it,
        // at copy/src.
        mkdir(target.c_str(), 0755);
        RecordingObserver observer;
        return result_text(fileops::copy_entries({src()}, target, observer), observer);
    });
    // Two failures inside one given source still count as one failed entry, hence "0 0 1" above
    // two lines.
    EXPECT_EQ(got, "0 0 1\n" + src() + "/locked: Permission denied\n" + src() +
                       "/unreadable.txt: Permission denied\n");
    EXPECT_FALSE(exists(target + "/src/locked")) << "no empty stand-in for what could not be read";
    EXPECT_FALSE(exists(target + "/src/unreadable.txt")) << "no partial file";
    EXPECT_EQ(contents(target + "/src/file.txt"), "plain file\n");
    EXPECT_EQ(describe(target + "/src/sub"), "dir 0750") << "a copied directory keeps its own permission bits";
    EXPECT_EQ(status_of(target + "/src/file.txt").st_uid, kNobody);
}

TEST_F(AsNobody, MoveAcrossFileSystemsKeepsEverythingWhenSomethingCannotBeRead) {
    std::string base = other_file_system_base();
    if (base.empty()) GTEST_SKIP() << "no second file system here";
    ScratchDir other(base);
    // Root made this directory with 0755; unless it is opened up, the move would fail for want of
    // write permission and never reach the unreadable entries.
    chmod(other.path().c_str(), 0777);
    std::string before = describe_tree(src());
    std::string got = run_as_nobody([&] {
        RecordingObserver observer;
        return result_text(fileops::move_entries({src()}, other.path(), observer), observer);
    });
    // The "kept" line comes last because "/" sorts before ":" after the common prefix.
    EXPECT_EQ(got, "0 0 1\n" + src() + "/locked: Permission denied\n" + src() +
                       "/unreadable.txt: Permission denied\n" + src() +
                       ": kept, since not all of it could be moved\n");
    EXPECT_EQ(describe_tree(src()), before) << "the source stays whole";
    // Only after the trees are compared, since it changes a mode that the description includes.
    chmod((src() + "/locked").c_str(), 0700);
    EXPECT_EQ(contents(src() + "/locked/hidden.txt"), "hidden\n");
}

TEST_F(AsNobody, MoveWithinAFileSystemIsOneRenameWhateverIsInside) {
    // Not made beforehand, so src takes this name itself and locked ends up at moved/locked, not
    // moved/src/locked.
    std::string target = scratch.at("moved");
    std::string got = run_as_nobody([&] {
        RecordingObserver observer;
        return result_text(fileops::move_entries({src()}, target, observer), observer);
    });
    EXPECT_EQ(got, "1 0 0\n");
    EXPECT_FALSE(exists(src()));
    EXPECT_EQ(describe(target + "/locked"), "dir 0000");
}

TEST_F(AsNobody, DeleteOpensUpTheUsersOwnReadOnlyDirectories) {
    // Without write permission on sub its entries cannot be unlinked, but its owner may change the
    // mode. The fixture's locked directory, 0000 with a file in it, needs the same.
    ASSERT_EQ(chmod((src() + "/sub").c_str(), 0500), 0);
    std::string got = run_as_nobody([&] {
        RecordingObserver observer;
        observer.answers = {fileops::Decision::Yes};
        return result_text(fileops::delete_entries({src()}, observer), observer);
    });
    EXPECT_EQ(got, "1 0 0\n");
    EXPECT_FALSE(exists(src()));
    EXPECT_EQ(contents(scratch.at("outside/kept.txt")), "kept\n") << "links are removed, not followed";
}

TEST_F(AsNobody, DeleteKeepsWhatItMayNotRemoveAndEverythingAboveIt) {
    // A directory of root's inside the user's tree.
    std::string foreign = src() + "/sub/roots";
    ASSERT_EQ(mkdir(foreign.c_str(), 0755), 0);
    ASSERT_EQ(chown(foreign.c_str(), 0, 0), 0);
    // The file matters: an empty roots could be removed by the user, who owns sub above it.
    FILE* file = std::fopen((foreign + "/his.txt").c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    std::string got = run_as_nobody([&] {
        RecordingObserver observer;
        observer.answers = {fileops::Decision::Yes};
        return result_text(fileops::delete_entries({src()}, observer), observer);
    });
    // Only the file is reported; roots, sub and src stay because of it without lines of their own.
    EXPECT_EQ(got, "0 0 1\n" + foreign + "/his.txt: Permission denied\n");
    EXPECT_TRUE(exists(foreign + "/his.txt"));
    EXPECT_FALSE(exists(src() + "/file.txt")) << "what could go, went";
    EXPECT_FALSE(exists(src() + "/sub/inner.txt"));
}

}  // namespace
}  // namespace fileopstest
