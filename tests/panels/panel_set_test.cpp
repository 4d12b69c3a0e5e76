// Panel replacement: the cursor memory of the settings list, the nearest
// existing ancestor, and archive-p.
#include <gtest/gtest.h>

#include <string>

#include "panels/directory_setting.h"
#include "panels/panel_set.h"
#include "tests/panels/panel_fixture.h"

namespace paneltests {
namespace {

using panels::DirectorySetting;
using panels::PanelSet;

// Each store takes a directory and the full path of the entry left under the cursor; lookup gives
// back just the entry's name, or ".." when the stored path was empty.
TEST(DirectorySetting, LookupGivesTheRememberedNameOrParent) {
    DirectorySetting settings;
    settings.store("/Data/x", "/Data/x/readme.txt");
    settings.store("/data/empty/", "");
    settings.store("/odd", "/odd/a:b\\c");
    struct Case {
        const char* directory;
        const char* expected;  // nullptr: nothing remembered
    };
    const Case cases[] = {
        {"/Data/x", "readme.txt"},
        {"/DATA/X/", "readme.txt"},  // case and a trailing separator do not matter
        {"/data/x", "readme.txt"},
        {"/data/empty", ".."},        // left while empty
        {"/odd", "a:b\\c"},           // only '/' separates the remembered name
        {"/data", nullptr},
        {"/data/x/y", nullptr},
    };
    // A case with a null expected value must give an empty optional, which differs from a
    // remembered "..": "/data" and "/data/x/y" lie next to stored directories but were never
    // stored themselves.
    for (const Case& c : cases) {
        std::optional<std::string> name = settings.lookup(c.directory);
        if (!c.expected) {
            EXPECT_FALSE(name.has_value()) << c.directory;
            continue;
        }
        ASSERT_TRUE(name.has_value()) << c.directory;
        EXPECT_EQ(*name, c.expected) << c.directory;
    }
    // The key differs from the first store only in case, so this must overwrite "readme.txt"
    // rather than add a second entry.
    settings.store("/data/X", "/data/X/other");
    EXPECT_EQ(settings.lookup("/Data/x"), "other") << "one entry per directory, replaced";
}

// A regular file counts as an existing path, so "a/src.zip/lib/deep" stops at "a/src.zip". When
// nothing but the root is left, as for "/nonexistent-wex-dir", the answer is empty, and the same
// holds for relative names that do not exist.
TEST(ExistingAncestor, NearestExistingPathAndNeverARoot) {
    TempDir dir;
    dir.directory("a");
    dir.file("a/src.zip");
    struct Case {
        std::string path;
        std::string expected;
    };
    const Case cases[] = {
        {dir.at("a"), dir.at("a")},
        {dir.at("a") + "/", dir.at("a")},
        {dir.at("a/src.zip/lib/deep"), dir.at("a/src.zip")},
        {dir.at("missing/more"), dir.path()},
        {"/", ""},
        {"/nonexistent-wex-dir", ""},
        {"", ""},
        {"abc:", ""},
        {"relative-missing/x", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(panels::existing_ancestor(c.path), c.expected) << c.path;
}

// Runs goPanel on a set whose side 0 paints into the fixture's window and whose side 1 has none.
// The set borrows that window by raw pointer; as a member of the derived class it is destroyed
// before the base's view, which owns the window.
class GoPanel : public PanelLispTest {
protected:
    void SetUp() override {
        PanelLispTest::SetUp();
        run("(defun decide-file-color (name attr) nil)");
        set.windows[0] = view.window();
        set.hooks = hooks.get();
        dir.directory("a");
        dir.directory("a/b");
        dir.directory("a/b/c");
        dir.directory("x");
        for (const char* name : {"x/readme.txt", "x/zz.txt", "x/aa.txt", "a/b/c/file"}) dir.file(name);
        dir.directory("e");
    }
    // The result is 0 even for a side that does not exist, so it tells little; tests read
    // set.panels to see what happened.
    void go(const std::string& path) { EXPECT_EQ(panels::goPanel(set, 0, path), 0); }
    // Needs a panel on side 0, so a go must come first. An empty panel has no entry at its cursor
    // and gives "(none)" instead of a null dereference.
    std::string on_cursor() {
        panels::FileEntry* entry = set.panels[0]->getNth(set.panels[0]->cursor());
        return entry ? entry->getName() : "(none)";
    }
    TempDir dir;
    PanelSet set;
};

TEST_F(GoPanel, GoingUpPutsTheCursorOnTheChild) {
    go(dir.at("a/b"));
    EXPECT_EQ(set.panels[0]->getPath(), dir.at("a/b"));
    go(dir.at("a"));
    EXPECT_EQ(on_cursor(), "b");
    go(dir.at("a/b/c"));
    // Seen from the new directory, the one just left is "a/b/c", and its first component "a" is
    // the entry to land on.
    go(dir.path());
    EXPECT_EQ(on_cursor(), "a") << "two levels up: the child on the way";
    EXPECT_EQ(set.panels[0]->isActive(), 1);
    EXPECT_EQ(view.row(0).substr(0, dir.path().size()), dir.path()) << "the new panel is painted";
    EXPECT_EQ(set.panels[1], nullptr) << "the other side is not touched";
}

TEST_F(GoPanel, ComingBackRestoresTheRememberedEntry) {
    go(dir.at("x"));
    EXPECT_EQ(on_cursor(), "..") << "never visited: index 0";
    // Moving the cursor alone stores nothing the test relies on; the following go away from "x"
    // has to record "readme.txt".
    set.panels[0]->setCursorByName("readme.txt");
    go(dir.at("a"));
    go(dir.at("x") + "/");
    EXPECT_EQ(on_cursor(), "readme.txt");
    set.panels[0]->setCursorByName("zz.txt");
    // Going to the directory already shown must record "zz.txt" before the old panel is replaced,
    // otherwise the older "readme.txt" would come back.
    go(dir.at("x"));
    EXPECT_EQ(on_cursor(), "zz.txt") << "the same directory again";
    EXPECT_EQ(set.settings.lookup(dir.at("X")), "zz.txt");
}

TEST_F(GoPanel, BackslashesAreBytesOfNamesInTheMemoryToo) {
    // "back\\slash" and "back" are different directories: the cursor comes
    // back to the one left, and each remembers its own entry.
    dir.directory("back");
    // "back" and its child "slash" exist on purpose: code that split names at a backslash would
    // find a real directory here and go wrong without an error.
    dir.directory("back/slash");
    dir.directory("back\\slash");
    dir.file("back\\slash/inside.txt");
    dir.file("back/slash/other.txt");
    go(dir.at("back\\slash"));
    set.panels[0]->setCursorByName("inside.txt");
    go(dir.path());
    // Cutting the left path at the backslash would put the cursor on "back", which is also in this
    // list.
    EXPECT_EQ(on_cursor(), "back\\slash");
    go(dir.at("back/slash"));
    EXPECT_EQ(on_cursor(), "..") << "never visited";
    go(dir.at("back\\slash"));
    EXPECT_EQ(on_cursor(), "inside.txt");
}

TEST_F(GoPanel, TheRootComesBackToItsEntryToo) {
    go("/");
    // The cursor is set to index 2 below, which needs at least three entries in the root.
    ASSERT_GT(set.panels[0]->getNumberOfFiles(), 2);
    EXPECT_EQ(set.panels[0]->cursor(), 0) << "never visited";
    set.panels[0]->setCursor(2);
    std::string name = on_cursor();
    go("/");
    EXPECT_EQ(on_cursor(), name);
}

TEST_F(GoPanel, EmptyPanelIsRememberedAsParent) {
    // Hiding ".." leaves the panel of "e" with no entries at all, so there is no name to remember
    // when it is left.
    run("(defun hidden-file-p (name attr) (equal name \"..\"))");
    go(dir.at("e"));
    EXPECT_EQ(set.panels[0]->getNumberOfFiles(), 0);
    go(dir.at("a"));
    // With ".." visible again and two files added, a remembered parent and a default start
    // position give different entries.
    run("(defun hidden-file-p (name attr) nil)");
    dir.file("e/f1");
    dir.file("e/f2");
    go(dir.at("e"));
    EXPECT_EQ(on_cursor(), "..") << "not index 1, where a new panel would start";
}

TEST_F(GoPanel, ArchiveHookIsAskedAboutTheNearestExistingAncestor) {
    dir.file("a/src.zip", 100);
    // The hook keeps its argument in asked and answers t, so the test can see both the path it was
    // given and the effect of a yes.
    run("(setq asked nil)"
        "(defun archive-p (path) (setq asked (concat path)) t)");
    go(dir.at("a/src.zip/lib"));
    EXPECT_EQ(run("asked"), "\"" + dir.at("a/src.zip") + "\"");
    EXPECT_EQ(set.panels[0]->isArchive(), 1);
    EXPECT_EQ(set.panels[0]->getNumberOfFiles(), 1) << "no archive in the file: \"..\" alone";
    // No ancestor below the root exists, so the hook is still called, with an empty string; asked
    // changing from the zip path to "" proves the second call.
    go("/nonexistent-wex-dir/y");
    EXPECT_EQ(run("asked"), "\"\"");
    EXPECT_EQ(messages(), "");
}

TEST_F(GoPanel, UndefinedArchiveHookIsNotCalled) {
    go(dir.at("x"));
    go(dir.path());
    // An empty message log shows that going to a directory without defining archive-p in this test
    // raised no complaint.
    EXPECT_EQ(messages(), "");
    EXPECT_EQ(on_cursor(), "x");
}

TEST_F(GoPanel, SideWithoutWindowAndBadSides) {
    EXPECT_EQ(panels::goPanel(set, 1, dir.at("x")), 0);
    ASSERT_NE(set.panels[1], nullptr);
    EXPECT_EQ(set.panels[1]->window(), nullptr);
    EXPECT_EQ(set.panels[1]->cursor(), 0);
    // Sides 2 and -1 are out of range and must be ignored. Side 0 was never visited in this test,
    // so its null panel shows that neither call fell back to it.
    EXPECT_EQ(panels::goPanel(set, 2, dir.path()), 0);
    EXPECT_EQ(panels::goPanel(set, -1, dir.path()), 0);
    EXPECT_EQ(set.panels[0], nullptr);
}

}  // namespace
}  // namespace paneltests
