// The removal a signal handler runs for the archives' temporary trees:
// everything goes, read-only parts too, and a link is removed, never
// followed.
#include "util/signal_cleanup.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

// A failed ASSERT here returns from this helper only; the calling test runs on, already marked as
// failed.
void touch(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr) << path;
    std::fputs("x", file);
    std::fclose(file);
}

// lstat looks at the path itself, so a link whose target is gone still counts as existing.
bool exists(const std::string& path) {
    struct stat status {};
    return lstat(path.c_str(), &status) == 0;
}

TEST(SignalCleanup, RemovesRegisteredTreesWithoutFollowingLinks) {
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array.
    char base_template[] = "/tmp/wex-cleanup-XXXXXX";
    ASSERT_NE(mkdtemp(base_template), nullptr);
    std::string base = base_template;
    std::string tree = base + "/#wexTEST";
    std::string outside = base + "/outside";
    ASSERT_EQ(mkdir(tree.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(outside.c_str(), 0755), 0);
    touch(outside + "/kept.txt");
    ASSERT_EQ(mkdir((tree + "/lib").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((tree + "/lib/deep").c_str(), 0755), 0);
    touch(tree + "/lib/deep/a.c");
    touch(tree + "/top.txt");
    // A removal that followed this link would delete kept.txt, which is checked afterwards.
    ASSERT_EQ(symlink(outside.c_str(), (tree + "/lib/out").c_str()), 0);
    // This comes after a.c is created, because a directory without write permission lets an
    // ordinary user neither add nor remove entries.
    ASSERT_EQ(chmod((tree + "/lib/deep").c_str(), 0555), 0);  // as tar extracts some directories

    ASSERT_TRUE(util::register_signal_cleanup(tree));
    util::run_signal_cleanup();
    EXPECT_FALSE(exists(tree));
    EXPECT_TRUE(exists(outside + "/kept.txt"));

    // Unregistered trees stay.
    ASSERT_EQ(mkdir(tree.c_str(), 0700), 0);
    ASSERT_TRUE(util::register_signal_cleanup(tree));
    util::unregister_signal_cleanup(tree);
    util::run_signal_cleanup();
    EXPECT_TRUE(exists(tree));

    // rmdir takes only empty directories, so the file goes before its directory and base goes
    // last.
    rmdir(tree.c_str());
    unlink((outside + "/kept.txt").c_str());
    rmdir(outside.c_str());
    rmdir(base.c_str());
}

}  // namespace
