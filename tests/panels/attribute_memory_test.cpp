// The memory of which entries of a large directory carry no stored
// attribute: reads it saves, changes it must never hide, and memory files
// it must not trust.
#include <gtest/gtest.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "panels/attribute_memory.h"
#include "panels/directory_reader.h"
#include "panels/file_entry.h"
#include "panels/record_status.h"
#include "tests/panels/panel_fixture.h"
#include "tests/support/fixture_tree.h"
#include "util/file_attributes.h"

namespace paneltests {
namespace {

using panels::A_ARCHIVE;
using panels::A_HIDDEN;
using panels::AttributeMemory;

constexpr int kFiles = 600;  // a directory large enough to be remembered
constexpr std::int64_t kTenSeconds = 10'000'000'000;

std::string file_name(int i) { return "f" + std::to_string(i); }

// A directory worth remembering, a cache folder of its own, and a clock
// far enough ahead that the new files count as settled.
class AttributeMemoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* previous = std::getenv("XDG_CACHE_HOME");
        saved_cache_ = previous ? previous : "";
        had_cache_ = previous != nullptr;
        setenv("XDG_CACHE_HOME", cache_.path().c_str(), 1);
        panels::shift_memory_clock(kTenSeconds);
        // Inside a folder of the test's own, so that ".." changes only when
        // the test changes it.
        root_.directory("big");
        for (int i = 0; i < kFiles; ++i) root_.file("big/" + file_name(i));
    }
    void TearDown() override {
        panels::shift_memory_clock(0);
        if (had_cache_) setenv("XDG_CACHE_HOME", saved_cache_.c_str(), 1);
        else unsetenv("XDG_CACHE_HOME");
    }

    // Name to attribute word of one reading of the directory.
    std::map<std::string, unsigned> read_listing() const {
        std::map<std::string, unsigned> attributes;
        EXPECT_TRUE(panels::read_directory(listing(), [&](const panels::DirectoryRecord& record) {
            attributes[record.name] = record.attribute;
        }));
        return attributes;
    }

    // How many stored attributes a reading with the kept memory reads.
    std::size_t reads_with_memory() const {
        DIR* handle = opendir(listing().c_str());
        EXPECT_NE(handle, nullptr);
        if (!handle) return 0;
        struct stat self {};
        fstat(dirfd(handle), &self);
        AttributeMemory memory(self, panels::user_cache_folder());
        panels::Recall recall;
        recall.memory = &memory;
        recall.read_started = panels::memory_clock();
        panels::LocalTimeCache times;
        std::size_t reads = 0;
        while (dirent* entry = readdir(handle)) {
            panels::look_at_record(dirfd(handle), entry->d_name, listing() + "/", times, &recall);
            reads += recall.read_stored;
            ++recall.position;
        }
        closedir(handle);
        return reads;
    }

    std::string memory_folder() const { return cache_.at("wex"); }

    // The memory files in the cache folder.
    std::vector<std::string> memory_files() const {
        std::vector<std::string> files;
        if (DIR* handle = opendir(memory_folder().c_str())) {
            while (dirent* entry = readdir(handle))
                if (entry->d_name[0] != '.') files.push_back(memory_folder() + "/" + entry->d_name);
            closedir(handle);
        }
        return files;
    }

    std::string listing() const { return root_.at("big"); }
    std::string at(const std::string& name) const { return root_.at("big/" + name); }

    TempDir root_;
    TempDir cache_;

private:
    std::string saved_cache_;
    bool had_cache_ = false;
};

std::string slurp(const std::string& path) {
    std::string text;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    char block[4096];
    for (ssize_t got; (got = read(fd, block, sizeof block)) > 0;) text.append(block, static_cast<std::size_t>(got));
    close(fd);
    return text;
}

void spill(const std::string& path, const std::string& text) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0) << path;
    EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd);
}

// text with the lowest bit of byte `at` flipped.
std::string flipped(std::string text, std::size_t at) {
    text.replace(at, 1, 1, static_cast<char>(text.at(at) ^ 1));
    return text;
}

void store(const std::string& path, const char* value) {
    ASSERT_EQ(setxattr(path.c_str(), testsupport::kStoredAttributeName, value, std::string(value).size(), 0), 0) << path;
}

TEST_F(AttributeMemoryTest, PlainEntriesAreNotAskedAgainAndChangesAreStillSeen) {
    store(at("f3"), "2");
    std::map<std::string, unsigned> first = read_listing();
    ASSERT_EQ(memory_files().size(), 1u) << "a large directory is remembered";
    EXPECT_EQ(first["f3"], A_HIDDEN);

    EXPECT_EQ(reads_with_memory(), 1u) << "only the entry with a stored attribute is asked again";
    EXPECT_EQ(read_listing(), first) << "what the memory stands for is what the reads gave";

    // Changing the attribute changes the entry's status-change time.
    store(at("f5"), "2");
    ASSERT_EQ(removexattr(at("f3").c_str(), testsupport::kStoredAttributeName), 0);
    std::map<std::string, unsigned> changed = read_listing();
    EXPECT_EQ(changed["f5"], A_HIDDEN);
    EXPECT_EQ(changed["f3"], A_ARCHIVE);
    EXPECT_EQ(changed["f4"], A_ARCHIVE);

    // A file put in the place of another (a new inode) is asked too.
    ASSERT_EQ(unlink(at("f7").c_str()), 0);
    root_.file("big/f7");
    store(at("f7"), "4");
    EXPECT_EQ(read_listing()["f7"], panels::A_SYSTEM);
}

TEST_F(AttributeMemoryTest, EntriesChangedJustBeforeTheReadingAreNotRemembered) {
    panels::shift_memory_clock(0);  // every file was made a moment ago
    read_listing();
    EXPECT_EQ(reads_with_memory(), static_cast<std::size_t>(kFiles) + 2) << "every file, \".\" and \"..\"";
}

// The documented threshold: a directory of 512 records or more, "." and
// ".." counted, is remembered; one record fewer is not.
TEST_F(AttributeMemoryTest, DirectoriesOf512RecordsAndMoreAreRemembered) {
    constexpr int kThreshold = 512;
    TempDir below;
    for (int i = 0; i < kThreshold - 3; ++i) below.file(file_name(i));
    panels::read_directory(below.path(), [](const panels::DirectoryRecord&) {});
    EXPECT_TRUE(memory_files().empty()) << kThreshold - 1 << " records";

    TempDir at_threshold;
    for (int i = 0; i < kThreshold - 2; ++i) at_threshold.file(file_name(i));
    panels::read_directory(at_threshold.path(), [](const panels::DirectoryRecord&) {});
    EXPECT_EQ(memory_files().size(), 1u) << kThreshold << " records";
}

// A memory file that is not exactly what this directory's reading wrote
// is not trusted: the reading then asks every entry.
TEST_F(AttributeMemoryTest, DamagedOrForeignMemoryFilesAreNotUsed) {
    store(at("f3"), "2");
    read_listing();
    std::vector<std::string> files = memory_files();
    ASSERT_EQ(files.size(), 1u);
    const std::string memory = files[0];
    const std::string good = slurp(memory);
    ASSERT_GT(good.size(), 32u);

    struct Damage {
        const char* what;
        std::function<std::string(std::string)> make;
    };
    const std::vector<Damage> damages = {
        {"cut short", [](std::string text) { return text.substr(0, text.size() - 5); }},
        {"only half a header", [](std::string text) { return text.substr(0, 12); }},
        {"empty", [](std::string) { return std::string(); }},
        {"another magic", [](std::string text) { return flipped(text, 0); }},
        {"another device", [](std::string text) { return flipped(text, 8); }},
        {"another directory", [](std::string text) { return flipped(text, 16); }},
        {"a count that does not fit", [](std::string text) { return flipped(text, 24); }},
        {"a longer tail", [](std::string text) { return text + std::string(16, '\0'); }},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        spill(memory, damage.make(good));
        EXPECT_EQ(reads_with_memory(), static_cast<std::size_t>(kFiles) + 2);
        EXPECT_EQ(read_listing()["f3"], A_HIDDEN);
    }

    // A link in the file's place is not followed.
    ASSERT_EQ(unlink(memory.c_str()), 0);
    std::string elsewhere = cache_.at("elsewhere");
    spill(elsewhere, good);
    ASSERT_EQ(symlink(elsewhere.c_str(), memory.c_str()), 0);
    EXPECT_EQ(reads_with_memory(), static_cast<std::size_t>(kFiles) + 2);
}

TEST_F(AttributeMemoryTest, AFolderOthersMayWriteToIsNotWrittenTo) {
    ASSERT_EQ(mkdir(memory_folder().c_str(), 0700), 0);
    ASSERT_EQ(chmod(memory_folder().c_str(), 0777), 0);
    read_listing();
    EXPECT_TRUE(memory_files().empty());
}

TEST_F(AttributeMemoryTest, OnlyTheMostRecentMemoriesAreKept) {
    ASSERT_EQ(mkdir(memory_folder().c_str(), 0700), 0);
    for (int i = 0; i < 205; ++i) {
        std::string old = memory_folder() + "/attributes-0-" + std::to_string(i);
        spill(old, "old");
        const struct timespec times[2] = {{1000000 + i, 0}, {1000000 + i, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, old.c_str(), times, 0), 0);
    }
    read_listing();
    std::vector<std::string> files = memory_files();
    EXPECT_EQ(files.size(), 150u);
    EXPECT_EQ(access((memory_folder() + "/attributes-0-0").c_str(), F_OK), -1) << "the oldest went";
    EXPECT_EQ(reads_with_memory(), 0u) << "the new memory stayed";
}

}  // namespace
}  // namespace paneltests
