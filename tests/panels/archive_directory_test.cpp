// Archive panels: the entries of one sub-directory of an archive, names
// that extract, the panel in its window, and the archive branch of goPanel
// (the listing kept inside one archive, destroyed on leaving).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "panels/archive_directory.h"
#include "panels/panel_set.h"
#include "tests/panels/archive_test_support.h"
#include "tests/panels/panel_fixture.h"
#include "tests/support/fixture_tree.h"

namespace paneltests {
namespace {

using panels::A_DIR;
using panels::ArchiveDirectory;
using panels::ArchiveListing;
using testsupport::exists_no_follow;
using testsupport::read_file;

// Builds t.zip from src, holding lib with a.c and b.c and lib2 with c.c. The temporary directory
// is a member, so archive and sources last for the whole test.
class ArchivePanelTest : public PanelLispTest {
protected:
    void SetUp() override {
        PanelLispTest::SetUp();
        // Defined as a function that answers nil, so no colour is chosen by name or attribute.
        run("(defun decide-file-color (name attr) nil)");
        dir.directory("src");
        dir.directory("src/lib");
        dir.directory("src/lib2");
        testsupport::write_file(dir.at("src/lib/a.c"), "int a;\n");
        testsupport::write_file(dir.at("src/lib/b.c"), "int b;\n");
        testsupport::write_file(dir.at("src/lib2/c.c"), "int c;\n");
        // zip -r stores lib/ and lib2/ as members of their own.
        ASSERT_EQ(archivetests::run_in(dir.at("src"), {"zip", "-qr", zip(), "lib", "lib2"}), 0);
    }
    std::string zip() const { return dir.at("t.zip"); }

    TempDir dir;
};

TEST_F(ArchivePanelTest, TopAndMemberDirectoryOfTheExample) {
    // One listing serves several panels, which take its address. It is declared before them and so
    // destroyed after them.
    ArchiveListing listing(zip());
    ArchiveDirectory top(zip(), &listing, *hooks);
    EXPECT_EQ(names(top), (std::vector<std::string>{"..", "lib", "lib2"}));
    // Starts at 0, so ".." is checked to be a directory as well.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(top.getNth(i)->isDirectory()) << i;
    EXPECT_EQ(top.cursor(), 1) << "like a directory: the first entry after \"..\"";
    EXPECT_EQ(top.isArchive(), 1);

    ArchiveDirectory lib(zip() + "/lib", &listing, *hooks);
    EXPECT_EQ(names(lib), (std::vector<std::string>{"..", "a.c", "b.c"})) << "the member lib/ adds nothing inside";
    EXPECT_FALSE(lib.getNth(1)->isDirectory());
    // "int a;" is six bytes and the line feed makes seven.
    EXPECT_EQ(lib.getNth(1)->getSize(), 7);
    // A path that matches no member is not an error: the panel just has "..".
    ArchiveDirectory missing(zip() + "/nothing", &listing, *hooks);
    EXPECT_EQ(names(missing), (std::vector<std::string>{".."}));
}

// The names that extract, and the two that only name the place inside.
TEST_F(ArchivePanelTest, NamesOfEntriesExtractTheirCopies) {
    ArchiveListing listing(zip());
    const std::string temp = listing.tempDir();
    ArchiveDirectory lib(zip() + "/lib", &listing, *hooks);
    // Index 0 is "..", so 1 is a.c and 2 is b.c.
    lib.setCursor(1);

    std::string name;
    // The order of these steps matters. The two calls that name the place inside the archive come
    // first, because getNameOnCursor below writes the copy whose absence is checked in between.
    ASSERT_TRUE(lib.getVNameOnCursor(name));
    EXPECT_EQ(name, zip() + "/lib/a.c");
    ASSERT_TRUE(lib.getPathOnCursor(name));
    EXPECT_EQ(name, zip() + "/lib/a.c");
    EXPECT_FALSE(exists_no_follow(temp + "/lib/a.c")) << "naming the place inside extracts nothing";

    ASSERT_TRUE(lib.getNameOnCursor(name));
    EXPECT_EQ(name, temp + "/lib/a.c");
    EXPECT_EQ(read_file(name), "int a;\n");

    // Goes by index and not by the cursor, which still stands on a.c.
    lib.getNthFileName(2, name);
    EXPECT_EQ(name, temp + "/lib/b.c");
    EXPECT_EQ(read_file(name), "int b;\n");
    // The entries are 0 to 2, so 3 is just past the end, and the name left from the call before
    // must be cleared.
    lib.getNthFileName(3, name);
    EXPECT_EQ(name, "") << "no such entry";

    unsigned attribute = 0;
    // The ".." entry gives a path in the temporary tree with the directory attribute.
    lib.getNthFileNameAttribute(0, name, attribute);
    EXPECT_EQ(name, temp + "/lib/..");
    EXPECT_EQ(attribute, A_DIR);

    ArchiveDirectory top(zip(), &listing, *hooks);
    // Index 2 of the top panel is lib2. Asking for its name is enough to bring out c.c below it.
    top.getNthFileNameAttribute(2, name, attribute);
    EXPECT_EQ(name, temp + "/lib2");
    EXPECT_EQ(read_file(temp + "/lib2/c.c"), "int c;\n") << "a directory entry extracts all below it";
}

TEST_F(ArchivePanelTest, ActivationReloadAndPainting) {
    ArchiveListing listing(zip());
    ArchiveDirectory lib(zip() + "/lib", &listing, *hooks);
    // Activation changes the current directory of the whole process. Nothing has been extracted by
    // this test yet, but the directory must already exist for that.
    lib.setActive(1);
    EXPECT_EQ(archivetests::current_directory(), listing.tempDir() + "/lib")
        << "commands run in the temporary counterpart";
    EXPECT_EQ(lib.isActive(), 1);

    lib.sort(panels::ST_NAME);
    lib.reload();
    EXPECT_EQ(names(lib), (std::vector<std::string>{"..", "a.c", "b.c"})) << "reload reads nothing again";

    ArchiveDirectory top(zip(), &listing, *hooks);
    top.setWindow(view.window());
    top.redraw();
    // Row 0 starts with the archive's path, and entry 1, which is lib, is painted on row 2. The
    // painted text has a "/" that the entry's own name lacks.
    EXPECT_EQ(view.row(0).substr(0, zip().size()), zip());
    EXPECT_EQ(view.row(2), painted_row(*top.getNth(1)));
    EXPECT_NE(view.row(2).find(" lib/"), std::string::npos) << view.row(2);
}

TEST_F(ArchivePanelTest, WithoutListingOnlyParent) {
    ::testing::internal::CaptureStderr();
    // The message is written by the constructor, so the capture has to begin before this line.
    ArchiveDirectory panel(zip(), nullptr, *hooks);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Can't make archvie.\n");
    EXPECT_EQ(names(panel), (std::vector<std::string>{".."}));
    std::string name;
    EXPECT_TRUE(panel.getNameOnCursor(name));
    // With no listing there is no temporary tree to name, so the result is the archive's own path
    // with "/.." added.
    EXPECT_EQ(name, zip() + "/..");
}

// Adds a PanelSet and a second archive, u.tar, so that goPanel can move into, between and out of
// archives.
class ArchiveGoPanel : public ArchivePanelTest {
protected:
    void SetUp() override {
        ArchivePanelTest::SetUp();
        // Names ending in .zip or .tar count as archives here, which covers the three that the
        // tests enter: t.zip, u.tar and dos.zip.
        run("(defun archive-p (path) (string-tail= path \".zip\" \".tar\"))");
        // Side 0 alone gets a window; the tests also send side 1 somewhere without one.
        set.windows[0] = view.window();
        set.hooks = hooks.get();
        ASSERT_EQ(archivetests::run_in(dir.at("src"), {"tar", "-cf", dir.at("u.tar"), "lib2"}), 0);
    }
    // Checks goPanel's result at each move, so a failed move shows up where it happens.
    void go(const std::string& path, int side = 0) { EXPECT_EQ(panels::goPanel(set, side, path), 0); }
    // Looks at side 0 and needs an earlier go, which puts a panel there. A cursor on no entry
    // gives "(none)".
    std::string on_cursor() {
        panels::FileEntry* entry = set.panels[0]->getNth(set.panels[0]->cursor());
        return entry ? entry->getName() : "(none)";
    }
    panels::PanelSet set;
};

TEST_F(ArchiveGoPanel, InsideOneArchiveTheListingStays) {
    go(dir.path());
    EXPECT_EQ(set.listings[0], nullptr);
    go(zip());
    ASSERT_NE(set.listings[0], nullptr);
    // Kept to compare identity after the next moves: an equal address and an equal temporary path
    // mean that the listing was not made anew.
    ArchiveListing* listing = set.listings[0].get();
    const std::string temp = listing->tempDir();
    EXPECT_EQ(set.panels[0]->isArchive(), 1);
    EXPECT_EQ(names(*set.panels[0]), (std::vector<std::string>{"..", "lib", "lib2"}));
    EXPECT_EQ(archivetests::current_directory(), temp);

    go(zip() + "/lib");
    EXPECT_EQ(set.listings[0].get(), listing) << "the same archive keeps its listing";
    EXPECT_EQ(set.listings[0]->tempDir(), temp);
    EXPECT_EQ(names(*set.panels[0]), (std::vector<std::string>{"..", "a.c", "b.c"}));
    EXPECT_EQ(on_cursor(), "..") << "never visited";
    set.panels[0]->setCursor(1);
    std::string name;
    ASSERT_TRUE(set.panels[0]->getNameOnCursor(name));
    EXPECT_EQ(name, temp + "/lib/a.c");
    EXPECT_EQ(archivetests::current_directory(), temp + "/lib");

    // Going up differs from a first visit: the cursor lands on the member directory just left and
    // not on "..".
    go(zip());
    EXPECT_EQ(set.listings[0].get(), listing);
    EXPECT_EQ(on_cursor(), "lib") << "up from a member directory";
    EXPECT_TRUE(exists_no_follow(temp + "/lib/a.c")) << "what was extracted stays while inside";
}

TEST_F(ArchiveGoPanel, AChosenOrderSortsTheMembersAndComesOutAgain) {
    go(zip() + "/lib");
    EXPECT_EQ(names(*set.panels[0]), (std::vector<std::string>{"..", "a.c", "b.c"})) << "the listing's order";
    go(dir.path());
    // The order is chosen outside the archive and must pass through goPanel to each new panel.
    // Reversed by name, b.c comes before a.c, while ".." stays first.
    set.panels[0]->chooseOrder(panels::ST_NAME, true);
    go(zip() + "/lib");
    EXPECT_EQ(names(*set.panels[0]), (std::vector<std::string>{"..", "b.c", "a.c"}));
    go(dir.at("src"));
    EXPECT_TRUE(set.panels[0]->order().chosen && set.panels[0]->order().reversed) << "and out of the archive";
    EXPECT_EQ(names(*set.panels[0]), (std::vector<std::string>{"..", "lib2", "lib"}));
}

TEST_F(ArchiveGoPanel, LeavingDestroysListingAndTemporaryTree) {
    go(zip() + "/lib");
    // Copied as a string, because the listing that owns the path is gone after the move below.
    const std::string temp = set.listings[0]->tempDir();
    std::string name;
    set.panels[0]->setCursor(1);
    set.panels[0]->getNameOnCursor(name);
    // Makes sure that the temporary tree holds a real file, so its removal is tested on a tree
    // with contents.
    ASSERT_EQ(read_file(name), "int a;\n");

    go(dir.path());
    EXPECT_EQ(set.listings[0], nullptr);
    EXPECT_FALSE(exists_no_follow(temp)) << "the temporary tree goes with the listing";
    EXPECT_EQ(set.panels[0]->isArchive(), 0);
    EXPECT_EQ(on_cursor(), "t.zip") << "the cursor lands on the archive file";
    EXPECT_EQ(archivetests::current_directory(), dir.path());
}

TEST_F(ArchiveGoPanel, AnotherArchiveAndTheOtherSideHaveTheirOwn) {
    go(zip());
    const std::string first = set.listings[0]->tempDir();
    // Goes straight from one archive to the other, with no ordinary directory in between.
    go(dir.at("u.tar"));
    ASSERT_NE(set.listings[0], nullptr);
    EXPECT_FALSE(exists_no_follow(first)) << "entering another archive ends the first one's listing";
    EXPECT_EQ(names(*set.panels[0]), (std::vector<std::string>{"..", "lib2"}));

    // Side 0 is now in u.tar while side 1 enters t.zip, so two listings with separate temporary
    // trees are alive at once.
    go(zip(), 1);
    ASSERT_NE(set.listings[1], nullptr);
    EXPECT_NE(set.listings[1]->tempDir(), set.listings[0]->tempDir());
    EXPECT_EQ(set.panels[0]->isArchive(), 1) << "the other side is not touched";
    // Leaving on side 1 must end that side's listing and keep the one of side 0.
    go(dir.path(), 1);
    EXPECT_EQ(set.listings[1], nullptr);
    EXPECT_NE(set.listings[0], nullptr);
    EXPECT_EQ(messages(), "");
}

// Names without a UTF-8 flag are read in the code page archive-name-code-page
// names when the archive is entered: CP932 while it is unbound, and after a
// message when it names no code page iconv knows.
TEST_F(ArchiveGoPanel, TheCodePageComesFromTheInitFile) {
    // The literal is split after \xE1 because the "e" that follows is a hexadecimal digit and
    // would be taken into the escape.
    std::string dos = dir.at("dos.zip");
    ASSERT_TRUE(testsupport::write_file(
        dos, archivetests::zip_archive({{"Gr\x81\xE1" "e.txt", "x"}}, 0, 0, "", archivetests::ZipHost::Fat)));
    go(dos);
    ASSERT_NE(set.listings[0], nullptr);
    EXPECT_EQ(set.listings[0]->codePage(), "CP932");
    EXPECT_EQ(names(*set.panels[0]), (std::vector<std::string>{"..", "Gr\x81\xE1" "e.txt"}))
        << "as code page 932 the two bytes are one character";

    // Leaving first is needed: the code page is read on entering, and staying inside the same
    // archive would keep the old listing.
    go(dir.path());
    run("(setq archive-name-code-page \"CP437\")");
    go(dos);
    EXPECT_EQ(set.listings[0]->codePage(), "CP437");
    // The same two bytes are now read as two letters, ü and ß.
    EXPECT_EQ(names(*set.panels[0]), (std::vector<std::string>{"..", testsupport::cp932("Grüße.txt")}));
    EXPECT_EQ(messages(), "");

    go(dir.path());
    run("(setq archive-name-code-page \"KLINGON\")");
    go(dos);
    EXPECT_EQ(set.listings[0]->codePage(), "CP932");
    EXPECT_EQ(messages(), "archive-name-code-page: unknown code page \"KLINGON\"; CP932 is used\n");
    go(dir.path());
    // A number is not taken as a name, even though CP437 is a known code page; the message shows
    // its digits in quotes.
    run("(setq archive-name-code-page 437)");
    go(dos);
    EXPECT_EQ(set.listings[0]->codePage(), "CP932");
    EXPECT_EQ(messages(), "archive-name-code-page: unknown code page \"437\"; CP932 is used\n");
    go(dir.path());
    run("(setq archive-name-code-page nil)");
    go(dos);
    EXPECT_EQ(messages(), "") << "nil: the default";
}

}  // namespace
}  // namespace paneltests
