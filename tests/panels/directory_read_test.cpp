// Reading a directory into a panel: attributes, dates, the root, empty and
// missing directories, the reading hooks, reload.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "panels/directory.h"
#include "tests/panels/panel_fixture.h"
#include "tests/support/fixture_tree.h"
#include "util/dos_time.h"
#include "util/encoding.h"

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
    Directory panel(root);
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
    Directory panel(root);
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

TEST_F(DirectoryHooks, UndefinedColourHookIsReportedForEachEntry) {
    TempDir dir;
    dir.file("a");
    dir.file("b");
    Directory panel(dir.path());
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
        Directory panel(dir.path());
        EXPECT_EQ(panel.sortType(), c.sort_type) << c.setting;
        EXPECT_EQ(names(panel), c.order) << c.setting;
    }
}

TEST_F(DirectoryHooks, EmptyDirectoryKeepsNameOrderWhateverTheDefault) {
    TempDir dir;
    run("(defun decide-file-color (name attr) nil)"
        "(defun hidden-file-p (name attr) (equal name \"..\"))"
        "(setq default-sort-type ST_TIMESTAMP)");
    Directory panel(dir.path());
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
    Directory panel(dir.path());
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

}  // namespace
}  // namespace paneltests
