// The fixture tree of every kind of entry (see fileops_support.h), copied,
// moved within a file system, moved across file systems and deleted as
// one entry, as root. Each row checks one kind of entry in the file system
// afterwards: what exists, its bytes, link texts, permission bits, and
// the counts of the summary.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <functional>
#include <string>

#include "tests/fileops/fileops_support.h"

namespace fileopstest {
namespace {

// MoveSame and MoveAcross run the same move_entries call; they differ only in where the
// destination directory is made, so the library has to notice the file system boundary by itself.
enum class Op { Copy, MoveSame, MoveAcross, Delete };

const char* op_name(Op op) {
    switch (op) {
    case Op::Copy: return "Copy";
    case Op::MoveSame: return "MoveWithinFileSystem";
    case Op::MoveAcross: return "MoveAcrossFileSystems";
    case Op::Delete: return "Delete";
    }
    return "?";
}

// What a row sees: the source tree and where it went.
struct Result {
    Op op;
    std::string source;   // root/src/NAME
    std::string target;   // DEST/src/NAME (no target for a delete)
    std::string root;
    // Taken before the operation, because after a move or a delete nothing is left at the source
    // path to ask.
    struct stat before;   // of the source entry
    std::string described_before;
};

struct KindCase {
    const char* name;
    // May be null when the common checks are enough. It runs for a delete too, so a check that
    // reads the target has to return first in that case.
    std::function<void(const Result&)> extra;  // checks beyond "the same entry, at the right place"
    friend std::ostream& operator<<(std::ostream& out, const KindCase& c) { return out << c.name; }
};

std::ostream& operator<<(std::ostream& out, Op op) { return out << op_name(op); }

bool is_transfer(Op op) { return op != Op::Delete; }

void same_times(const Result& r) {
    if (!is_transfer(r.op)) return;
    struct stat copy = status_of(r.target);
    EXPECT_EQ(copy.st_mtim.tv_sec, r.before.st_mtim.tv_sec);
    EXPECT_EQ(copy.st_mtim.tv_nsec, r.before.st_mtim.tv_nsec);
}

const KindCase kKinds[] = {
    {"file.txt",
     [](const Result& r) {
         same_times(r);
         if (!is_transfer(r.op)) return;
         EXPECT_EQ(status_of(r.target).st_uid, kNobody) << "root keeps the owner";
         // getxattr gives the length and adds no terminator; the zeroed buffer ends the one byte
         // "2" as a string for the comparison.
         char value[8] = {};
         EXPECT_EQ(getxattr(r.target.c_str(), "user.wex.attrib", value, sizeof value), 1);
         EXPECT_STREQ(value, "2");
     }},
    {"hard-a",
     [](const Result& r) {
         if (!is_transfer(r.op)) return;
         // Only the last letter of the path changes: DEST/src/hard-a becomes DEST/src/hard-b.
         std::string twin = r.target.substr(0, r.target.size() - 1) + "b";
         EXPECT_EQ(status_of(r.target).st_ino, status_of(twin).st_ino) << "the pair stays one file";
         // A copy needs an inode of its own. The moves are left out: a rename keeps the number,
         // and numbers of two file systems cannot be compared.
         if (r.op == Op::Copy) {
             EXPECT_NE(status_of(r.target).st_ino, r.before.st_ino);
         }
     }},
    {"link-to-file", same_times},
    {"link-to-dir-in", nullptr},
    {"link-to-dir-out",
     [](const Result& r) { EXPECT_EQ(contents(r.root + "/outside/kept.txt"), "kept\n") << "never followed"; }},
    {"self",
     [](const Result& r) {
         if (is_transfer(r.op)) {
             EXPECT_TRUE(S_ISLNK(status_of(r.target).st_mode)) << "a link, not 41 nested copies";
         }
     }},
    {"dangling", nullptr},
    {"fifo", nullptr},
    {"sparse.bin",
     [](const Result& r) {
         if (!is_transfer(r.op)) return;
         struct stat copy = status_of(r.target);
         EXPECT_EQ(copy.st_size, kSparseSize);
         // st_blocks counts units of 512 bytes, so the limit of 1 MiB means fewer than 2048
         // blocks, while st_size still gives the full length with the holes.
         EXPECT_LT(copy.st_blocks * 512, 1 << 20) << "the holes stay holes";
     }},
    {"sub", same_times},
    {"locked", nullptr},
    {"unreadable.txt", nullptr},
};

class TreeTable : public ::testing::TestWithParam<std::tuple<Op, KindCase>> {};

TEST_P(TreeTable, EachKindEndsWhereItShould) {
    auto [op, kind] = GetParam();
    ScratchDir scratch(build_scratch_base());
    // Only MoveAcross asks for a second file system, and an empty answer skips the test before a
    // destination is made there.
    std::string other_base = op == Op::MoveAcross ? other_file_system_base() : build_scratch_base();
    if (other_base.empty()) GTEST_SKIP() << "no second file system here (neither /dev/shm nor a private tmpfs)";
    ScratchDir destination(other_base);
    ASSERT_FALSE(scratch.path().empty());
    ASSERT_FALSE(destination.path().empty());
    build_fixture(scratch.path());

    Result r{op, scratch.at("src/") + kind.name, destination.at("src/") + kind.name, scratch.path(), {}, {}};
    r.before = status_of(r.source);
    r.described_before = describe(r.source);
    std::string tree_before = describe_tree(r.source);

    RecordingObserver observer;
    // One Yes is for the question a delete asks; a copy or a move must ask nothing, as the empty
    // question list shows below.
    observer.answers = {fileops::Decision::Yes};
    std::vector<std::string> sources = {scratch.at("src")};
    fileops::Summary summary;
    switch (op) {
    case Op::Copy: summary = fileops::copy_entries(sources, destination.path(), observer); break;
    case Op::MoveSame:
    case Op::MoveAcross: summary = fileops::move_entries(sources, destination.path(), observer); break;
    case Op::Delete: summary = fileops::delete_entries(sources, observer); break;
    }

    // The tree was given as one source, so it counts as 1 however many entries lie in it.
    EXPECT_EQ(counts(summary), "1 0 0") << observer.failure_text();
    EXPECT_EQ(observer.failure_text(), "");
    if (op == Op::Delete) {
        EXPECT_EQ(observer.questions, std::vector<std::string>{"delete " + scratch.at("src")});
        EXPECT_FALSE(exists(scratch.at("src")));
    } else {
        EXPECT_TRUE(observer.questions.empty());
        EXPECT_EQ(describe(r.target), r.described_before);
        EXPECT_EQ(describe_tree(r.target), tree_before);
        if (op == Op::Copy) {
            EXPECT_EQ(describe(r.source), r.described_before) << "the source stays";
        } else {
            EXPECT_FALSE(exists(scratch.at("src"))) << "the source goes";
        }
        if (op == Op::MoveSame) {
            // A rename keeps the inode number; copying and then deleting would give the target a
            // new one.
            EXPECT_EQ(status_of(r.target).st_ino, r.before.st_ino) << "one rename";
        }
    }
    if (kind.extra) kind.extra(r);
}

std::string case_name(const ::testing::TestParamInfo<TreeTable::ParamType>& info) {
    std::string name = std::string(op_name(std::get<0>(info.param))) + "_" + std::get<1>(info.param).name;
    // GoogleTest takes only letters, digits and underscores in a test name: Copy_file.txt becomes
    // Copy_file_txt. The cast matters because isalnum is undefined for negative char values.
    for (char& c : name)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

// Four operations times twelve kinds give 48 tests, and each builds its own tree, so no row
// depends on another.
INSTANTIATE_TEST_SUITE_P(Fixture, TreeTable,
                         ::testing::Combine(::testing::Values(Op::Copy, Op::MoveSame, Op::MoveAcross, Op::Delete),
                                            ::testing::ValuesIn(kKinds)),
                         case_name);

}  // namespace
}  // namespace fileopstest
