// "Same file" and "into itself" by device and inode, whatever path leads
// there: a link, "..", a bind mount. And device nodes: made anew by root,
// refused to anyone else, never opened.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <string>

#include "tests/fileops/fileops_support.h"

namespace fileopstest {
namespace {

class Identity : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(scratch.path().empty());
        build_fixture(scratch.path());
    }
    std::string src() const { return scratch.at("src"); }

    ScratchDir scratch{build_scratch_base()};
};

TEST_F(Identity, ADirectoryIsNeverCopiedOrMovedIntoItselfByAnyPath) {
    const std::string destinations[] = {
        src() + "/link-to-dir-in",        // a link inside it, to its sub
        src() + "/sub/deeper/../..",      // ".." back to itself
        src() + "/sub/deeper",            // plainly below it
    };
    std::string before = describe_tree(src());
    for (const std::string& destination : destinations) {
        for (bool move : {false, true}) {
            RecordingObserver observer;
            fileops::Summary summary = move ? fileops::move_entries({src()}, destination, observer)
                                            : fileops::copy_entries({src()}, destination, observer);
            EXPECT_EQ(counts(summary), "0 0 1") << destination;
            EXPECT_EQ(observer.failure_text(), src() + ": cannot put a directory into itself\n") << destination;
        }
    }
    EXPECT_EQ(describe_tree(src()), before) << "nothing made, nothing moved";
}

TEST_F(Identity, ABindMountOfTheTreeInsideItIsCaught) {
    std::string point = scratch.at("mirror");
    ASSERT_EQ(mkdir(point.c_str(), 0755), 0);
    std::string got = run_in_child([&] {
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount(src().c_str(), point.c_str(), nullptr, MS_BIND, nullptr) != 0)
            return std::string("no mount");
        RecordingObserver observer;
        // mirror/sub is src/sub by another mount.
        std::string summary = counts(fileops::copy_entries({src()}, point + "/sub", observer));
        return summary + "\n" + observer.failure_text();
    });
    if (got == "no mount") GTEST_SKIP() << "no mount namespace can be made here";
    EXPECT_EQ(got, "0 0 1\n" + src() + ": cannot put a directory into itself\n");
    EXPECT_FALSE(exists(src() + "/sub/src"));
}

TEST_F(Identity, AFileOntoItselfByAnotherNameIsRefused) {
    RecordingObserver observer;
    observer.answers = {fileops::Decision::Yes};
    // hard-b is hard-a by another name; copying hard-a as hard-b.
    fileops::Summary summary = fileops::copy_entries({src() + "/hard-a"}, src() + "/hard-b", observer);
    EXPECT_EQ(counts(summary), "0 0 1");
    EXPECT_EQ(observer.failure_text(), src() + "/hard-a: source and target are the same file\n");
    EXPECT_EQ(contents(src() + "/hard-b"), "twin\n");
    EXPECT_TRUE(observer.questions.empty()) << "nothing to ask: it cannot be done";
}

TEST_F(Identity, DeviceNodesAreMadeAnewByRootAndRefusedToOthers) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can make a device node";
    std::string node = src() + "/zero";
    if (mknod(node.c_str(), S_IFCHR | 0644, makedev(1, 5)) != 0) GTEST_SKIP() << "no device node can be made here";
    // As root: made anew, the same device.
    RecordingObserver observer;
    EXPECT_EQ(counts(fileops::copy_entries({node}, scratch.at("outside"), observer)), "1 0 0");
    struct stat copy = status_of(scratch.at("outside/zero"));
    EXPECT_TRUE(S_ISCHR(copy.st_mode));
    EXPECT_EQ(copy.st_rdev, makedev(1, 5));
    // As anyone else: refused with its cause, and never read (reading
    // /dev/zero would fill the disk).
    ScratchDir other(build_scratch_base());
    ASSERT_EQ(chown(other.path().c_str(), kNobody, kNobody), 0);
    std::string got = run_as_nobody([&] {
        RecordingObserver nobody;
        std::string summary = counts(fileops::copy_entries({node}, other.path(), nobody));
        return summary + "\n" + nobody.failure_text();
    });
    EXPECT_EQ(got, "0 0 1\n" + other.at("zero") + ": Operation not permitted\n");
    EXPECT_FALSE(exists(other.at("zero")));
}

// The figures the documents give, pinned here as literal values: a change
// of one is a change of the notes too.
TEST(DocumentedFigures, ProgressAndStopIntervals) {
    EXPECT_EQ(fileops::kProgressIntervalMs, 100);
    EXPECT_EQ(fileops::kStopCheckIntervalMs, 50);
}

}  // namespace
}  // namespace fileopstest
