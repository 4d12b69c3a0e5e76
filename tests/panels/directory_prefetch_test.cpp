// The first directory read ahead while the program starts: its listing is
// used only while the path still names the same, unchanged directory.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <tuple>

#include "panels/attribute_memory.h"
#include "panels/directory_prefetch.h"
#include "panels/directory_reader.h"
#include "tests/panels/panel_fixture.h"

namespace paneltests {
namespace {

constexpr std::int64_t kTenSeconds = 10'000'000'000;

using Listing = std::map<std::string, std::tuple<unsigned, std::int64_t, std::int64_t, bool>>;

Listing read_listing(const std::string& path) {
    Listing listing;
    EXPECT_TRUE(panels::read_directory(path, [&](const panels::DirectoryRecord& record) {
        listing[record.name] = {record.attribute, record.size, record.time.nanoseconds, record.link};
    }));
    return listing;
}

void prefetch_and_wait(const std::string& path) {
    panels::prefetch_directory(path);
    panels::wait_for_prefetched_names();
}

bool taken(const std::string& path) {
    return panels::take_prefetched_listing(panels::listing_path(path)) != nullptr;
}

// Directories of the test's own; files made now count as settled.
class DirectoryPrefetchTest : public ::testing::Test {
protected:
    void SetUp() override { panels::shift_memory_clock(kTenSeconds); }
    void TearDown() override {
        panels::take_prefetched_listing("");  // spends what a test left
        panels::shift_memory_clock(0);
    }
    std::string directory(const std::string& name, int files = 2) const {
        root_.directory(name);
        for (int i = 0; i < files; ++i) root_.file(name + "/f" + std::to_string(i), i);
        return root_.at(name);
    }
    TempDir root_;
};

// A change made after the names were listed makes the listing stale: it is
// not taken, and the read shows the directory as it now is.
TEST_F(DirectoryPrefetchTest, AChangedDirectoryIsReadAfresh) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> change;
        bool taken;
    };
    const Case cases[] = {
        {"nothing changed", [](const std::string&) {}, true},
        {"a file added", [](const std::string& d) { fclose(fopen((d + "/new").c_str(), "w")); }, false},
        {"a file removed", [](const std::string& d) { unlink((d + "/f0").c_str()); }, false},
        {"a file renamed", [](const std::string& d) { rename((d + "/f1").c_str(), (d + "/g1").c_str()); }, false},
        {"another directory at the path",
         [](const std::string& d) {
             rename(d.c_str(), (d + "-old").c_str());
             mkdir(d.c_str(), 0755);
         },
         false},
    };
    int made = 0;
    for (const Case& c : cases) {
        std::string first = directory("t" + std::to_string(made++));
        prefetch_and_wait(first);
        c.change(first);
        EXPECT_EQ(taken(first), c.taken) << c.what;

        std::string second = directory("r" + std::to_string(made++));
        prefetch_and_wait(second);
        c.change(second);
        Listing through_prefetch = read_listing(second);
        EXPECT_EQ(through_prefetch, read_listing(second)) << c.what;
    }
}

TEST_F(DirectoryPrefetchTest, OnlyTheFirstReadingOfTheSameSettledDirectoryTakesIt) {
    std::string one = directory("one");
    std::string other = directory("other");
    prefetch_and_wait(one);
    EXPECT_FALSE(taken(other));
    EXPECT_FALSE(taken(one)) << "asking for another directory spent the prefetch";

    prefetch_and_wait(one);
    EXPECT_TRUE(taken(one));
    EXPECT_FALSE(taken(one));

    // The init file moved the user's cache folder: the reading keeps its
    // attribute memory elsewhere than the prefetch looked.
    const char* cache = std::getenv("XDG_CACHE_HOME");
    std::string saved = cache ? cache : "";
    setenv("XDG_CACHE_HOME", root_.at("cache-a").c_str(), 1);
    prefetch_and_wait(one);
    setenv("XDG_CACHE_HOME", root_.at("cache-b").c_str(), 1);
    EXPECT_FALSE(taken(one));
    if (cache) setenv("XDG_CACHE_HOME", saved.c_str(), 1);
    else unsetenv("XDG_CACHE_HOME");

    // Just made, by the real clock: a change in the same tick of a coarse
    // file-system clock could go unseen.
    panels::shift_memory_clock(0);
    prefetch_and_wait(one);
    EXPECT_FALSE(taken(one));
}

// Large enough for several chunks of records, looked at by the prefetching
// thread, the helpers and the reader together.
TEST_F(DirectoryPrefetchTest, ARecordReadThroughThePrefetchIsTheRecordReadDirectly) {
    std::string big = directory("big", 1000);
    root_.directory("big/sub");
    ASSERT_EQ(symlink("f1", (big + "/link").c_str()), 0);
    ASSERT_EQ(symlink("missing", (big + "/dangling").c_str()), 0);
    ASSERT_EQ(chmod((big + "/f2").c_str(), 0444), 0);
    prefetch_and_wait(big);
    ASSERT_TRUE(taken(big));

    Listing direct = read_listing(big);
    ASSERT_EQ(direct.size(), 1005u);  // with "." and ".."
    panels::prefetch_directory(big);  // not waited for: taken while still listing
    EXPECT_EQ(read_listing(big), direct);
}

}  // namespace
}  // namespace paneltests
