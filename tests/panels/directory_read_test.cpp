// Reading a directory into a panel: attributes, dates, the root, empty and
// missing directories, the reading hooks, reload.
#include <gtest/gtest.h>
#include <dirent.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "lisp/cell.h"
#include "lisp/interpreter.h"
#include "panels/directory.h"
#include "panels/record_status.h"
#include "tests/panels/panel_fixture.h"
#include "tests/support/fixture_tree.h"
#include "util/dos_time.h"
#include "util/encoding.h"
#include "util/file_attributes.h"

namespace paneltests {
namespace {

using panels::A_ARCHIVE;
using panels::A_DIR;
using panels::A_HIDDEN;
using panels::A_RONLY;
using panels::A_SYSTEM;
using panels::Directory;
using testsupport::FixtureTree;

std::string internal(const char* outside) { return util::to_internal(outside); }

// Panel order of the awkward tree by name: directories first, then files,
// bytes compared unsigned (the Japanese name's bytes are above ASCII).
std::vector<std::string> tree_by_name() {
    return {"..",           "empty-dir",         internal(FixtureTree::kLinkOutside), "sub",
            ".hidden",      internal(FixtureTree::kNotUtf8), "dangling-link", "name with spaces.txt",
            "old-40000.bin", "read-only.txt",    internal(FixtureTree::kJapanese)};
}

TEST(DirectoryReading, AwkwardTreeWithoutInterpreter) {
    FixtureTree tree;
    ASSERT_TRUE(tree.ok()) << tree.error();
    ASSERT_EQ(mkfifo(tree.path("pipe").c_str(), 0644), 0);  // listed without being opened
    Directory panel(util::to_internal(tree.root()));
    std::vector<std::string> expected = tree_by_name();
    expected.insert(expected.begin() + 9, "pipe");
    EXPECT_EQ(names(panel), expected);
    EXPECT_EQ(panel.cursor(), 1) << "a new panel starts after \"..\"";
    EXPECT_EQ(panel.sortType(), panels::ST_NAME);

    struct Expect {
        std::string name;
        unsigned attribute;
        long long size;  // -1: not checked
    };
    const Expect expects[] = {
        {"..", A_DIR, -1},
        {"empty-dir", A_DIR, -1},
        {FixtureTree::kLinkOutside, A_DIR, -1},
        {"read-only.txt", A_RONLY | A_ARCHIVE, 10},
        {".hidden", A_HIDDEN | A_ARCHIVE, 7},
        {"dangling-link", A_SYSTEM, -1},
        {"pipe", A_SYSTEM, 0},
        {internal(FixtureTree::kNotUtf8), A_ARCHIVE, 10},
        {"old-40000.bin", A_ARCHIVE, 40000},
    };
    for (const Expect& e : expects) {
        panels::FileEntry* entry = panel.find(e.name);
        ASSERT_NE(entry, nullptr) << e.name;
        EXPECT_EQ(entry->getAttribute(), e.attribute) << e.name;
        if (e.size >= 0) {
            EXPECT_EQ(entry->getSize(), e.size) << e.name;
        }
        EXPECT_EQ(entry->foreground, 7);
        EXPECT_EQ(entry->background, 0);
    }
    EXPECT_EQ(panel.find("old-40000.bin")->getTime(), util::dos_timestamp(FixtureTree::kOldTime).combined());
}

TEST(DirectoryReading, FullNamesKeepTheBytesOfTheName) {
    FixtureTree tree;
    ASSERT_TRUE(tree.ok()) << tree.error();
    Directory panel(util::to_internal(tree.root()) + "/");  // a trailing separator is dropped
    EXPECT_EQ(panel.getPath(), util::to_internal(tree.root()));
    std::string full;
    panel.getNthFileName(panel.getIndex(internal(FixtureTree::kNotUtf8)), full);
    EXPECT_EQ(util::to_external(full), tree.path(FixtureTree::kNotUtf8)) << "the escaped bytes go back out unchanged";
    panel.getNthFileName(panel.getIndex(internal(FixtureTree::kJapanese)), full);
    EXPECT_EQ(util::to_external(full), tree.path(FixtureTree::kJapanese));
}

TEST(DirectoryReading, RootHasNeitherDotNorDotDot) {
    Directory root("/");
    EXPECT_EQ(root.getPath(), "/");
    EXPECT_GT(root.getNumberOfFiles(), 0);
    EXPECT_EQ(root.getIndex(".."), -1);
    EXPECT_EQ(root.getIndex("."), -1);
    EXPECT_GE(root.getIndex("tmp"), 0);
    std::string full;
    root.getNthFileName(root.getIndex("tmp"), full);
    EXPECT_EQ(full, "/tmp");
}

TEST(DirectoryReading, EmptyMissingAndUnlistableDirectories) {
    TempDir dir;
    dir.directory("empty");
    dir.file("plain");
    struct Case {
        std::string path;
        int count;
        int cursor;
    };
    const Case cases[] = {
        {dir.at("empty"), 1, 0},     // only ".."
        {dir.at("missing"), 0, -1},  // silently empty
        {dir.at("plain"), 0, -1},    // not a directory
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        Directory panel(c.path);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.path;
        EXPECT_EQ(panel.getNumberOfFiles(), c.count) << c.path;
        EXPECT_EQ(panel.cursor(), c.cursor) << c.path;
    }
}

class DirectoryHooks : public PanelLispTest {
protected:
    void SetUp() override {
        PanelLispTest::SetUp();
        ASSERT_TRUE(tree.ok()) << tree.error();
        root = util::to_internal(tree.root());
    }
    FixtureTree tree;
    std::string root;
};

TEST_F(DirectoryHooks, HiddenFileHookLeavesOutAndDisplayAllBringsBack) {
    run("(setq asked 0)"
        "(defun decide-file-color (name attr) nil)"
        "(defun hidden-file-p (name attr)"
        "  (setq asked (+ asked 1))"
        "  (or (not (zerop (logand attr A_HIDDEN))) (equal name \"日本語の名前.txt\")))");
    Directory panel(root, *hooks);
    std::vector<std::string> expected = tree_by_name();
    std::erase(expected, ".hidden");
    std::erase(expected, internal(FixtureTree::kJapanese));
    EXPECT_EQ(names(panel), expected);
    EXPECT_EQ(run("asked"), "12") << "every record is asked about, \".\" and \"..\" too";

    panel.toggleDisplayAll();
    EXPECT_EQ(names(panel), expected) << "the toggle alone re-reads nothing";
    panel.reload();
    EXPECT_EQ(names(panel), tree_by_name());
    EXPECT_EQ(run("asked"), "12") << "with display-all the hook is not asked";
    panel.toggleDisplayAll();
    panel.reload();
    EXPECT_EQ(names(panel), expected);
    EXPECT_EQ(messages(), "");
}

TEST_F(DirectoryHooks, ColourHookAnswersEveryAddAndEverySort) {
    run("(setq coloured 0)"
        "(defun decide-file-color (name attr)"
        "  (setq coloured (+ coloured 1))"
        "  (cond ((not (zerop (logand attr A_DIR))) (cons C_LCYAN C_BLUE))"
        "        ((equal name \"read-only.txt\") (cons 99 1))"
        "        ((equal name \"old-40000.bin\") (cons \"red\" 1))"
        "        ((equal name \"name with spaces.txt\") (list 3 4))"
        "        (t (cons C_LYELLOW C_BLUE))))");
    Directory panel(root, *hooks);
    EXPECT_EQ(run("coloured"), "22") << "11 entries read, then 11 re-added by the sort";
    struct Expect {
        std::string name;
        int fg;
        int bg;
    };
    const Expect expects[] = {
        {"sub", 11, 1},
        {"..", 11, 1},
        {"dangling-link", 14, 1},
        {"read-only.txt", 7, 0},         // colour 99 does not exist
        {"old-40000.bin", 7, 0},         // not a number
        {"name with spaces.txt", 7, 0},  // (3 4) is no dotted pair
    };
    for (const Expect& e : expects) {
        EXPECT_EQ(panel.find(e.name)->foreground, e.fg) << e.name;
        EXPECT_EQ(panel.find(e.name)->background, e.bg) << e.name;
    }
    panel.sort(panels::ST_LENGTH);
    EXPECT_EQ(run("coloured"), "33");
    EXPECT_EQ(messages(), "");
}

// The sort after a read asks the colour hook again for every entry; a
// hook that changed nothing, with nothing changed since, would answer the
// same to the same effect, so it is not asked.
TEST_F(DirectoryHooks, AColourHookThatChangesNothingIsAskedAgainOnlyOnceSomethingChanges) {
    TempDir dir;
    dir.file("a");
    dir.file("b");
    run("(defvar palette (cons C_LRED C_BLACK))"
        "(defun decide-file-color (name attr) palette)");
    Directory panel(dir.path(), *hooks);
    auto foregrounds = [&panel] {
        std::vector<int> colours;
        for (int i = 0; i < panel.getNumberOfFiles(); ++i) colours.push_back(panel.getNth(i)->foreground);
        return colours;
    };
    ASSERT_EQ(foregrounds(), std::vector<int>(3, 12));

    // Changed behind the interpreter's back, no Lisp call made: the last
    // answers stand.
    lisp::get_variable(*interpreter, "palette")->car = lisp::small_integer(10);
    panel.sort(panels::ST_LENGTH);
    EXPECT_EQ(foregrounds(), std::vector<int>(3, 12));

    run("(setq palette palette)");
    panel.sort(panels::ST_NAME);
    EXPECT_EQ(foregrounds(), std::vector<int>(3, 10));
    EXPECT_EQ(messages(), "");
}

// What another hook sets between the read and the sort is seen by the
// colour hook at the sort.
TEST_F(DirectoryHooks, TheColourHookIsAskedAgainAfterAnotherHookSetSomething) {
    TempDir dir;
    dir.file("a");
    dir.file("b");
    run("(defvar asked 0)"
        "(defvar green (cons C_LGREEN C_BLACK))"
        "(defvar red (cons C_LRED C_BLACK))"
        "(defun hidden-file-p (name attr) (setq asked (+ asked 1)) nil)"
        "(defun decide-file-color (name attr) (if (= asked 4) green red))");
    Directory panel(dir.path(), *hooks);
    ASSERT_EQ(names(panel), (std::vector<std::string>{"..", "a", "b"}));
    // At the read each entry's colour was asked before all four records
    // had been; at the sort every entry sees all four.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(panel.getNth(i)->foreground, 10) << panel.getNth(i)->getName();
}

// Entries with the same attribute bits share a hook's answer only where
// the hook never looked at the name; each of these looks at it in its own
// way and must still tell the entries apart.
TEST_F(DirectoryHooks, HooksThatLookAtTheNameAreAskedForEveryName) {
    TempDir dir;
    for (const char* name : {"a", "b", "c"}) dir.file(name);
    const char* const looks[] = {
        "(string= name \"b\")",
        "(let ((copy name)) (string= copy \"b\"))",
        "(eval (quote (string= name \"b\")))",
        "(is-b name)",
        "(cond ((= attr A_DIR) nil) (t (string= name \"b\")))",
    };
    run("(defun is-b (x) (string= x \"b\"))"
        "(defvar green (cons C_LGREEN C_BLACK))"
        "(defvar red (cons C_LRED C_BLACK))");
    for (const char* look : looks) {
        run(std::string("(defun hidden-file-p (name attr) ") + look + ")");
        run(std::string("(defun decide-file-color (name attr) (if ") + look + " green red))");
        Directory hiding(dir.path(), *hooks);
        EXPECT_EQ(names(hiding), (std::vector<std::string>{"..", "a", "c"})) << look;
        run("(defun hidden-file-p (name attr) nil)");
        Directory colouring(dir.path(), *hooks);
        ASSERT_EQ(names(colouring), (std::vector<std::string>{"..", "a", "b", "c"})) << look;
        EXPECT_EQ(colouring.getNth(1)->foreground, 12) << look;
        EXPECT_EQ(colouring.getNth(2)->foreground, 10) << look;
        EXPECT_EQ(colouring.getNth(3)->foreground, 12) << look;
    }
    EXPECT_EQ(messages(), "");
}

// A hook that did not look at the name and changed nothing answers the same
// for every entry with the same bits while nothing changes: a file that
// appears later gets that answer without being asked.
TEST_F(DirectoryHooks, AnswersThatIgnoreTheNameAreSharedUntilSomethingChanges) {
    TempDir dir;
    dir.file("a");
    run("(defvar limit 100000)"
        "(defvar palette (cons C_LRED C_BLACK))"
        "(defun hidden-file-p (name attr) (> attr limit))"
        "(defun decide-file-color (name attr) palette)");
    Directory first(dir.path(), *hooks);
    ASSERT_EQ(names(first), (std::vector<std::string>{"..", "a"}));

    // Changed behind the interpreter's back, no Lisp call made.
    lisp::get_variable(*interpreter, "limit")->value = -1;
    lisp::get_variable(*interpreter, "palette")->car = lisp::small_integer(10);
    dir.file("b");
    Directory second(dir.path(), *hooks);
    ASSERT_EQ(names(second), (std::vector<std::string>{"..", "a", "b"}));
    EXPECT_EQ(second.getNth(2)->foreground, 12);

    run("(setq limit limit)");
    Directory third(dir.path(), *hooks);
    EXPECT_EQ(names(third), (std::vector<std::string>{}));
    EXPECT_EQ(messages(), "");
}

// A colour hook that looks at names only through their endings answers the
// same for names whose endings test the same: such a name is not asked
// again while nothing changes, and a name whose tests come out in a way
// not seen yet is.
TEST_F(DirectoryHooks, NamesWhoseEndingsTestTheSameShareAnAnswer) {
    TempDir dir;
    for (const char* name : {"a.zip", "B.ZIP", "c.sh", "d.txt", "e"}) dir.file(name);
    run("(defvar exec (cons C_LGREEN C_BLACK))"
        "(defvar arch (cons C_LRED C_BLACK))"
        "(defvar plain (cons C_WHITE C_BLACK))"
        "(defun decide-file-color (name attr)"
        "  (cond ((string-tail= name \".sh\" \".py\") exec)"
        "        ((string-tail= name \".zip\" \".7z\") arch)"
        "        (t plain)))");
    auto colours = [](Directory& panel) {
        std::map<std::string, int> by_name;
        for (int i = 0; i < panel.getNumberOfFiles(); ++i)
            by_name[panel.getNth(i)->getName()] = panel.getNth(i)->foreground;
        return by_name;
    };
    Directory first(dir.path(), *hooks);
    EXPECT_EQ(colours(first), (std::map<std::string, int>{
                                  {"..", 7}, {"a.zip", 12}, {"B.ZIP", 12}, {"c.sh", 10}, {"d.txt", 7}, {"e", 7}}));

    // Changed behind the interpreter's back, no Lisp call made.
    lisp::get_variable(*interpreter, "arch")->car = lisp::small_integer(14);
    for (const char* name : {"f.zip", "g.7z", "h.py"}) dir.file(name);
    Directory second(dir.path(), *hooks);
    std::map<std::string, int> seen = colours(second);
    EXPECT_EQ(seen["f.zip"], 12) << "tested as a.zip was: its answer";
    EXPECT_EQ(seen["g.7z"], 14) << "an outcome not seen before: asked";
    EXPECT_EQ(seen["h.py"], 10);

    run("(setq arch arch)");
    Directory third(dir.path(), *hooks);
    EXPECT_EQ(colours(third)["f.zip"], 14);
    EXPECT_EQ(messages(), "");
}

TEST_F(DirectoryHooks, UndefinedColourHookIsReportedForEachEntry) {
    TempDir dir;
    dir.file("a");
    dir.file("b");
    Directory panel(dir.path(), *hooks);
    std::string report = "lisp: Undefined function: decide-file-color\n";
    std::string expected;
    for (int i = 0; i < 6; ++i) expected += report;  // three entries read, three sorted
    EXPECT_EQ(messages(), expected);
    EXPECT_EQ(panel.getNumberOfFiles(), 3) << "hidden-file-p is not defined: nothing is left out";
    EXPECT_EQ(panel.getNth(1)->foreground, 7);
}

TEST_F(DirectoryHooks, DefaultSortTypeIsReadOnceByTheConstructor) {
    TempDir dir;
    dir.file("big", 300);
    dir.file("small", 2);
    dir.file("empty");
    run("(defun decide-file-color (name attr) nil)"
        "(defun hidden-file-p (name attr) (equal name \"..\"))");  // its size is the file system's
    struct Case {
        const char* setting;
        int sort_type;
        std::vector<std::string> order;
    };
    const Case cases[] = {
        {"(setq default-sort-type ST_LENGTH)", 4, {"empty", "small", "big"}},
        {"(setq default-sort-type nil)", 0, {"big", "empty", "small"}},
        {"(setq default-sort-type \"4\")", 0, {"big", "empty", "small"}},
    };
    for (const Case& c : cases) {
        run(c.setting);
        Directory panel(dir.path(), *hooks);
        EXPECT_EQ(panel.sortType(), c.sort_type) << c.setting;
        EXPECT_EQ(names(panel), c.order) << c.setting;
    }
}

TEST_F(DirectoryHooks, EmptyDirectoryKeepsNameOrderWhateverTheDefault) {
    TempDir dir;
    run("(defun decide-file-color (name attr) nil)"
        "(defun hidden-file-p (name attr) (equal name \"..\"))"
        "(setq default-sort-type ST_TIMESTAMP)");
    Directory panel(dir.path(), *hooks);
    EXPECT_EQ(panel.getNumberOfFiles(), 0);
    EXPECT_EQ(panel.sortType(), panels::ST_NAME);
    dir.file("b", 0, 1000000000);
    dir.file("a", 0, 1500000000);
    dir.file("c", 0, 900000000);
    panel.reload();
    EXPECT_EQ(names(panel), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(panel.cursor(), 0) << "entries appeared: the cursor is on the first";
}

TEST_F(DirectoryHooks, ReloadKeepsTheCursorEntry) {
    TempDir dir;
    for (const char* name : {"b", "d", "f"}) dir.file(name);
    run("(defun decide-file-color (name attr) nil)");
    Directory panel(dir.path(), *hooks);
    panel.setWindow(view.window());
    panel.setCursorByName("D");
    ASSERT_EQ(panel.cursor(), 2);
    dir.file("a");
    dir.file("c");
    panel.reload();
    EXPECT_EQ(panel.getNth(panel.cursor())->getName(), "d");
    EXPECT_EQ(panel.cursor(), 4);

    ASSERT_EQ(remove(dir.at("d").c_str()), 0);
    ASSERT_EQ(remove(dir.at("f").c_str()), 0);
    panel.reload();
    EXPECT_EQ(panel.cursor(), 3) << "the entry went: the cursor stays in range";
}

// Statuses are asked for one record at a time in a small directory and in
// batches in a large one (the first parameter is the number of extra
// files), and the stored bits are read relative to the directory or, as
// older kernels must, by full path (the second): every way, every entry
// must show what its file alone gives.
class StoredAttributes : public ::testing::TestWithParam<std::tuple<int, bool>> {
protected:
    int fillers() const { return std::get<0>(GetParam()); }
    void SetUp() override {
        panels::read_stored_attributes_by_full_path(std::get<1>(GetParam()));
        for (int i = 0; i < fillers(); ++i) dir.file("filler" + std::to_string(i), i % 3);
        dir.file("plain.txt", 5);
        dir.file("read-only.txt", 2);
        ASSERT_EQ(chmod(dir.at("read-only.txt").c_str(), 0444), 0);
        dir.directory("dir-stored");
        ASSERT_EQ(symlink("stored-6", dir.at("link-to-stored").c_str()), 0);
        ASSERT_EQ(symlink("nowhere", dir.at("dangling").c_str()), 0);
        ASSERT_EQ(mkfifo(dir.at("fifo").c_str(), 0644), 0);
        const struct {
            const char* name;
            const char* value;
        } stored[] = {
            {"stored-6", "6"},                          // hidden and system instead of archive
            {"stored-0", "0"},                          // archive taken away
            {"stored-junk", "x1"},                      // no number: ignored
            {"stored-long", "00000000000000000002"},    // longer than any valid value: ignored
        };
        for (const auto& s : stored) {
            dir.file(s.name, 3);
            ASSERT_EQ(setxattr(dir.at(s.name).c_str(), util::kAttributeXattrName, s.value, std::strlen(s.value), 0), 0)
                << "this file system keeps no user attributes";
        }
        ASSERT_EQ(setxattr(dir.at("dir-stored").c_str(), util::kAttributeXattrName, "34", 2, 0), 0);
    }
    void TearDown() override { panels::read_stored_attributes_by_full_path(false); }
    TempDir dir;
};

TEST_P(StoredAttributes, EveryEntryShowsWhatItsFileAloneGives) {
    Directory panel(dir.path());
    ASSERT_EQ(panel.getNumberOfFiles(), fillers() + 11);
    const struct {
        const char* name;
        unsigned attribute;
    } expects[] = {
        {"plain.txt", A_ARCHIVE},
        {"read-only.txt", A_RONLY | A_ARCHIVE},
        {"stored-6", A_HIDDEN | A_SYSTEM},
        {"link-to-stored", A_HIDDEN | A_SYSTEM},  // the target's stored bits
        {"stored-0", 0},
        {"stored-junk", A_ARCHIVE},
        {"stored-long", A_ARCHIVE},
        {"dir-stored", A_DIR | A_HIDDEN | A_ARCHIVE},
        {"dangling", A_SYSTEM},
        {"fifo", A_SYSTEM},
    };
    for (const auto& e : expects) {
        ASSERT_NE(panel.find(e.name), nullptr) << e.name;
        EXPECT_EQ(panel.find(e.name)->getAttribute(), e.attribute) << e.name;
    }
    for (int i = 0; i < panel.getNumberOfFiles(); ++i) {
        const panels::FileEntry& entry = *panel.getNth(i);
        std::string full = dir.at(entry.getName());
        unsigned alone = 0;
        ASSERT_TRUE(util::file_attributes(full, alone)) << full;
        struct stat status {};
        ASSERT_EQ(entry.getName() == "dangling" ? lstat(full.c_str(), &status) : stat(full.c_str(), &status), 0);
        EXPECT_EQ(entry.getAttribute(), alone) << entry.getName();
        // ".." is the shared temporary directory, which tests running
        // beside this one change at any time.
        if (entry.getName() == "..") continue;
        EXPECT_EQ(entry.getSize(), status.st_size) << entry.getName();
        EXPECT_EQ(entry.getTime(), util::dos_timestamp(status.st_mtime).combined()) << entry.getName();
        EXPECT_EQ(entry.modified().nanoseconds, status.st_mtim.tv_sec * 1000000000LL + status.st_mtim.tv_nsec)
            << entry.getName();
        EXPECT_EQ(entry.isLink(), entry.getName() == "dangling" || entry.getName().starts_with("link")) << entry.getName();
    }
}

// 1000 fillers make a directory the attribute memory keeps.
INSTANTIATE_TEST_SUITE_P(AloneAndOnThreads, StoredAttributes,
                         ::testing::Combine(::testing::Values(0, 1000), ::testing::Bool()));

// Installs a system-call filter that refuses getxattrat with EPERM, as
// container filters do for calls they do not know.
bool refuse_relative_attribute_reads() {
    constexpr unsigned kGetxattrat = 464;
    sock_filter program[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kGetxattrat, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog filter{static_cast<unsigned short>(std::size(program)), program};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

// Under a filter that refuses the relative call, the stored bits are still
// read, by full path. The filter stays with a child process.
TEST(StatusReader, StoredBitsAreReadWhenAFilterRefusesTheRelativeCall) {
    TempDir dir;
    dir.file("stored", 1);
    ASSERT_EQ(setxattr(dir.at("stored").c_str(), util::kAttributeXattrName, "6", 1, 0), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (!refuse_relative_attribute_reads()) _exit(2);
        DIR* handle = opendir(dir.path().c_str());
        if (!handle) _exit(3);
        panels::LocalTimeCache times;
        bool right = true;
        for (int i = 0; i < 2; ++i)  // the first record finds the refusal, the second knows it
            right = right && panels::look_at_record(dirfd(handle), "stored", dir.path() + "/", times).attribute ==
                                 (A_HIDDEN | A_SYSTEM);
        _exit(right ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "no system-call filter can be installed here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: wrong bits; 3: no directory";
}

// Times that take turns, that share a slot and that lie before 1970 get
// each their own local date and time, as converted alone.
TEST(LocalTimeCache, GivesEachTimeItsOwnStamp) {
    const std::time_t base = 1700000000;
    const std::time_t times[] = {base,      base + 1, base,      base + 16, base + 1,  base + 3600 * 24 * 200,
                                 base + 16, -86400,   base,      -86400 + 16, 0,       base + 1};
    panels::LocalTimeCache cache;
    for (std::time_t seconds : times) EXPECT_EQ(cache.stamp(seconds), util::local_stamp(seconds)) << seconds;
}

}  // namespace
}  // namespace paneltests
