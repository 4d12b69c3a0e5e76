// The file-system built-ins, on the awkward fixture tree.
#include <dirent.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "tests/builtins/files/tree_lisp_test.h"
#include "util/encoding.h"

namespace filetests {
namespace {

using testsupport::FixtureTree;

// In the rows {T} stands for the root of the fixture tree and {O} for the directory outside it
// that link-to-outside points to, so sources and expected texts can name paths known only at run
// time.
class FileTable : public TreeCaseTest {};

TEST_P(FileTable, ValueAndMessage) {
    check_case();
}

// 1990-02-10 00:00 UTC, the fixture's old time, as the Lisp integer.
#define OLD_TIME "634608000"

// Modes and attributes appear in decimal. 33188 is octal 100644, a regular file with 0644; after
// chmod 1 it is 33060, octal 100444, with the write bits gone, and chmod 32 on the read-only file
// gives 33206, octal 100666. 16895 is a directory with 0777, and 16832 one with 0700, from the
// mode 448. Attribute words are sums: 33 is archive 32 plus read-only 1, 34 is archive plus hidden
// 2, and 6 is hidden plus system 4. Calls inside one list run left to right, so a later gemod or
// stat sees the earlier change.
const Case kFileCases[] = {
    // Usage: names must be strings; aliases share one message.
    {"(readdir 5)", "nil", "(readdir <directory>)\n"},
    {"(copy-file \"a\" 5)", "nil", "(copy-file <sourcefilename> <destfilename>)\n"},
    {"(copy-file 'a \"b\")", "nil", "(copy-file <sourcefilename> <destfilename>)\n"},
    {"(copy-time \"a\" nil)", "nil", "(copy-time <sourcefilename> <destfilename>)\n"},
    {"(rm-fr 5)", "nil", "(rm-fr <directory>)\n"},
    {"(remove nil)", "nil", "(remove <filename>)\n"},
    {"(unlink 5)", "nil", "(remove <filename>)\n"},
    {"(stat '(\"x\"))", "nil", "(stat <filename>)\n"},
    {"(mkdir)", "nil", "(mkdir name [mode])\n"},
    {"(mkdir \"{T}/x\" 1 2)", "nil", "(mkdir name [mode])\n"},
    {"(mkdir 5)", "nil", "(mkdir name [mode])\n"},
    {"(rmdir 5)", "nil", "(rmdir name)\n"},
    {"(rename \"a\" 5)", "nil", "(rename oldname newname)\n"},
    {"(chmod \"{T}/read-only.txt\" \"1\")", "nil", "(chmod <filename> <attr>)\n"},
    {"(chmod \"{T}/read-only.txt\" nil)", "nil", "(chmod <filename> <attr>)\n"},
    {"(gemod 5)", "nil", "(gemod <filename>)\n"},
    {"(copy-time \"a\")", "nil", "lisp: Unmatch number of parameters (copy-time ...)\n"},

    // readdir: trailing separator, empty and missing directories, odd names.
    {"(readdir \"{T}/empty-dir\")", "nil", ""},
    {"(readdir \"{T}/sub/inner/\")", "(\"deep.txt\")", ""},
    {"(readdir \"{T}/missing\")", "nil", ""},
    {"(readdir \"{T}/link-to-outside\")", "(\"kept.txt\")", ""},
    {"(readdir \"{T}/name with spaces.txt\")", "nil", ""},

    // stat: six integers, the last the attribute bits.
    {"(let ((s (stat \"{T}/old-40000.bin\"))) (list (car s) (nth 1 s) (nth 2 s) (nth 3 s) (nth 5 s) (length s)))",
     "(33188 40000 " OLD_TIME " " OLD_TIME " 32 6)", ""},
    {"(nth 5 (stat \"{T}/old-40000.bin\"))", "32", ""},
    {"(nth 5 (stat \"{T}/read-only.txt\"))", "33", ""},
    {"(nth 5 (stat \"{T}/empty-dir/\"))", "16", ""},
    {"(nth 5 (stat \"{T}/link-to-outside\"))", "16", ""},
    {"(nth 5 (stat \"{T}/dangling-link\"))", "4", ""},
    {"(nth 5 (stat \"{T}/.hidden\"))", "34", ""},
    {"(nth 1 (stat \"{T}/日本語の名前.txt\"))", "10", ""},
    {"(nth 1 (stat \"{T}/{bad}\"))", "10", ""},
    {"(stat \"{T}/missing\")", "nil", "{T}/missing: No such file or directory\n"},

    // gemod and chmod: the whole word is replaced; read-only is the write permission.
    {"(gemod \"{T}/read-only.txt\")", "33", ""},
    {"(gemod \"{T}/missing\")", "nil", "gemod: fail to DosQueryPathInfo()\n"},
    {"(list (chmod \"{T}/old-40000.bin\" 1) (gemod \"{T}/old-40000.bin\") (car (stat \"{T}/old-40000.bin\")))",
     "(1 1 33060)", ""},
    {"(list (chmod \"{T}/read-only.txt\" 32) (gemod \"{T}/read-only.txt\") (car (stat \"{T}/read-only.txt\")))",
     "(1 32 33206)", ""},
    {"(list (chmod \"{T}/name with spaces.txt\" 6) (gemod \"{T}/name with spaces.txt\"))", "(1 6)", ""},
    {"(list (chmod \"{T}/.hidden\" 32) (gemod \"{T}/.hidden\"))", "(1 32)", ""},
    {"(list (chmod \"{T}/empty-dir\" 17) (gemod \"{T}/empty-dir\"))", "(1 17)", ""},
    {"(chmod \"{T}/missing\" 1)", "nil", "chmod: fail to DosQueryPathInfo()\n"},
    {"(chmod \"{T}/dangling-link\" 32)", "nil", "chmod: fail to DosSetPathInfo()\n"},

    // remove / unlink: links go themselves.
    {"(list (remove \"{T}/name with spaces.txt\") (readdir \"{T}/name with spaces.txt\") "
     "(gemod \"{T}/name with spaces.txt\"))",
     "(\"{T}/name with spaces.txt\" nil nil)", "gemod: fail to DosQueryPathInfo()\n"},
    {"(list (unlink \"{T}/link-to-outside\") (readdir \"{O}\"))", "(\"{T}/link-to-outside\" (\"kept.txt\"))", ""},
    {"(unlink \"{T}/{bad}\")", "\"{T}/{bad}\"", ""},
    {"(remove \"{T}/missing\")", "nil", "{T}/missing: No such file or directory\n"},
    {"(remove \"{T}/empty-dir\")", "nil", "{T}/empty-dir: Is a directory\n"},

    // mkdir, rmdir.
    {"(list (mkdir \"{T}/new\") (car (stat \"{T}/new\")))", "(\"{T}/new\" 16895)", ""},
    {"(list (mkdir \"{T}/新しい\" 448) (car (stat \"{T}/新しい\")))", "(\"{T}/新しい\" 16832)", ""},
    {"(mkdir \"{T}/empty-dir\")", "nil", "{T}/empty-dir: File exists\n"},
    {"(list (rmdir \"{T}/empty-dir\") (stat \"{T}/empty-dir\"))", "(\"{T}/empty-dir\" nil)",
     "{T}/empty-dir: No such file or directory\n"},
    {"(rmdir \"{T}/sub\")", "nil", "{T}/sub: Directory not empty\n"},

    // rename: the new name on success, the old one in a failure, never onto an existing file.
    {"(list (rename \"{T}/日本語の名前.txt\" \"{T}/renamed\") (nth 1 (stat \"{T}/renamed\")))", "(\"{T}/renamed\" 10)",
     ""},
    {"(rename \"{T}/missing\" \"{T}/x\")", "nil", "{T}/missing: No such file or directory\n"},
    {"(list (rename \"{T}/name with spaces.txt\" \"{T}/read-only.txt\") (nth 1 (stat \"{T}/read-only.txt\")))",
     "(nil 10)", "{T}/name with spaces.txt: File exists\n"},

    // copy-time.
    {"(list (copy-time \"{T}/old-40000.bin\" \"{T}/{bad}\") (nth 3 (stat \"{T}/{bad}\")))",
     "(\"{T}/{bad}\" " OLD_TIME ")", ""},
    {"(copy-time \"{T}/missing\" \"{T}/read-only.txt\")", "nil", "{T}/missing: No such file or directory\n"},
    {"(copy-time \"{T}/old-40000.bin\" \"{T}/missing\")", "nil", "{T}/missing: No such file or directory\n"},

    // copy-file: failures name the file at fault.
    {"(copy-file \"{T}/missing\" \"{T}/x\")", "nil", "{T}/missing: No such file or directory\n"},
    {"(copy-file \"{T}/empty-dir\" \"{T}/x\")", "nil", "{T}/empty-dir: Is a directory\n"},
    {"(copy-file \"{T}/old-40000.bin\" \"{T}/empty-dir\")", "nil", "{T}/empty-dir: Is a directory\n"},
    {"(copy-file \"{T}/old-40000.bin\" \"{T}/no-dir/x\")", "nil", "{T}/no-dir/x: No such file or directory\n"},
    {"(copy-file \"{T}/dangling-link\" \"{T}/x\")", "nil", "{T}/dangling-link: No such file or directory\n"},
    {"(list (copy-file \"{T}/link-to-outside/kept.txt\" \"{T}/k\") (nth 1 (stat \"{T}/k\")))", "(\"{T}/k\" 8)", ""},
    {"(list (copy-file \"{T}/read-only.txt\" \"{T}/日本語の名前.txt\") (nth 1 (stat \"{T}/日本語の名前.txt\")))",
     "(\"{T}/日本語の名前.txt\" 10)", ""},

    // rm-fr: not a directory (a link to one included) is nil without a message.
    {"(rm-fr \"{T}/name with spaces.txt\")", "nil", ""},
    {"(rm-fr \"{T}/missing\")", "nil", ""},
    {"(list (rm-fr \"{T}/link-to-outside\") (readdir \"{T}/link-to-outside\"))", "(nil (\"kept.txt\"))", ""},
    {"(list (rm-fr \"{T}/sub/\") (stat \"{T}/sub\"))", "(\"{T}/sub/\" nil)", "{T}/sub: No such file or directory\n"},
};

// Rows remove and rename entries that later rows use, such as name with spaces.txt, so a row needs
// a fresh tree rather than the one its predecessor left.
INSTANTIATE_TEST_SUITE_P(Files, FileTable, ::testing::ValuesIn(kFileCases));

class FileBuiltins : public TreeLispTest {
protected:
    // The texts of a list of strings, in order.
    static std::vector<std::string> texts(const lisp::Cell* list) {
        std::vector<std::string> out;
        // Stops at the first non-cons, so nil gives an empty vector. A non-string element becomes
        // a marker text instead of being dropped, which makes a comparison fail visibly.
        for (; lisp::is_cons(list); list = list->cdr)
            out.push_back(lisp::is_string(list->car) ? list->car->text : "<not a string>");
        return out;
    }
    std::string contents(const char* relative) const { return testsupport::read_file(tree.path(relative)); }
};

TEST_F(FileBuiltins, ReaddirListsEveryNameInReverseReadingOrder) {
    std::vector<std::string> reading_order;
    DIR* dir = opendir(tree.root().c_str());
    ASSERT_NE(dir, nullptr);
    // Names are converted to the internal encoding because that is what the listed Lisp strings
    // hold; the raw bytes from the directory need not match them.
    while (dirent* entry = readdir(dir))
        if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
            reading_order.push_back(util::to_internal(entry->d_name));
    closedir(dir);
    // The built-in returns the last name read first. The test relies on two readings of an
    // unchanged directory giving the same order.
    std::reverse(reading_order.begin(), reading_order.end());

    std::vector<std::string> listed = texts(eval(expression("(readdir \"{T}/\")")));
    EXPECT_EQ(listed, reading_order);
    std::set<std::string> fixture_names;
    for (std::size_t i = 0; i < FixtureTree::kTopNameCount; ++i)
        fixture_names.insert(util::to_internal(FixtureTree::kTopNames[i]));
    // Compares with the fixture's own name table, independently of what the directory reading
    // above reported.
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), fixture_names);
    EXPECT_EQ(messages(), "");
}

TEST_F(FileBuiltins, CopyFileCopiesDataTimesAndExtendedAttributesOverALongerFile) {
    const std::string old_file = tree.path(FixtureTree::kOldFile);
    // A foreign attribute, next to the attribute word that the chmod below stores; both have to
    // arrive at the copy.
    ASSERT_EQ(setxattr(old_file.c_str(), "user.note", "hello", 5, 0), 0);
    ASSERT_EQ(run_in_tree("(chmod \"{T}/old-40000.bin\" 6)"), "1");
    // The destination starts out 60000 bytes longer than the 40000-byte source, so a copy that did
    // not truncate would leave a tail of z.
    ASSERT_TRUE(testsupport::write_file(tree.path("copy"), std::string(100000, 'z')));

    EXPECT_EQ(run_in_tree("(copy-file \"{T}/old-40000.bin\" \"{T}/copy\")"), expected("\"{T}/copy\""));
    EXPECT_EQ(messages(), "");
    EXPECT_EQ(contents("copy"), FixtureTree::pattern(FixtureTree::kOldFileSize));
    struct stat status {};
    ASSERT_EQ(stat(tree.path("copy").c_str(), &status), 0);
    EXPECT_EQ(status.st_mtime, FixtureTree::kOldTime);
    char note[16] = {};
    EXPECT_EQ(getxattr(tree.path("copy").c_str(), "user.note", note, sizeof note), 5);
    EXPECT_STREQ(note, "hello");
    // 6 is hidden plus system, which the file mode does not show for a regular file; it has to
    // come from the copied stored attribute.
    EXPECT_EQ(run_in_tree("(gemod \"{T}/copy\")"), "6");
}

// Every spelling of the source as destination: the same path, another
// spelling, a hard link, a symbolic link, a link to a directory outside.
TEST_F(FileBuiltins, CopyFileOntoTheSameFileReportsAndKeepsIt) {
    // A hard link is a second name for the same inode, which comparing resolved paths would not
    // reveal.
    ASSERT_EQ(link(tree.path(FixtureTree::kOldFile).c_str(), tree.path("hard").c_str()), 0);
    // The target is relative and resolves from the directory holding the link, the tree root.
    ASSERT_EQ(symlink(FixtureTree::kOldFile, tree.path("soft").c_str()), 0);
    const char* destinations[] = {"{T}/old-40000.bin", "{T}/./sub/../old-40000.bin", "{T}/hard", "{T}/soft"};
    for (const char* destination : destinations) {
        SCOPED_TRACE(destination);
        EXPECT_EQ(run_in_tree(std::string("(copy-file \"{T}/old-40000.bin\" \"") + destination + "\")"), "nil");
        EXPECT_EQ(messages(), expected(std::string(destination) + ": コピー元と同じファイルです\n"));
        // Checked after every attempt, since opening the destination with truncation before
        // noticing the identity would empty the source.
        EXPECT_EQ(contents(FixtureTree::kOldFile), FixtureTree::pattern(FixtureTree::kOldFileSize));
    }
    // Here a directory link in the middle of the path, not the last component, leads to the same
    // file.
    EXPECT_EQ(run_in_tree("(copy-file \"{O}/kept.txt\" \"{T}/link-to-outside/kept.txt\")"), "nil");
    EXPECT_EQ(messages(), expected("{T}/link-to-outside/kept.txt: コピー元と同じファイルです\n"));
    EXPECT_EQ(testsupport::read_file(tree.outside() + "/kept.txt"), "outside\n");
}

TEST_F(FileBuiltins, CopyFileWithFifosNeverBlocks) {
    ASSERT_EQ(mkfifo(tree.path("fifo").c_str(), 0644), 0);
    alarm(20);  // a hang ends the test program instead of the test run
    // A fifo without writer reads as empty; one without reader cannot be opened.
    EXPECT_EQ(run_in_tree("(list (copy-file \"{T}/fifo\" \"{T}/from-fifo\") (nth 1 (stat \"{T}/from-fifo\")))"),
              expected("(\"{T}/from-fifo\" 0)"));
    // A non-blocking open for writing fails with ENXIO when the fifo has no reader; its text is
    // the message expected below.
    EXPECT_EQ(run_in_tree("(copy-file \"{T}/read-only.txt\" \"{T}/fifo\")"), "nil");
    // Cancels the pending alarm, which could otherwise kill the program during a later test.
    alarm(0);
    EXPECT_EQ(messages(), expected("{T}/fifo: No such device or address\n"));
}

TEST_F(FileBuiltins, RmFrRemovesTheWholeTreeButNothingOutsideIt) {
    EXPECT_EQ(run_in_tree("(rm-fr \"{T}\")"), expected("\"{T}\""));
    EXPECT_EQ(messages(), "");
    // Checked without following links, so that a leftover link in place of the root would count as
    // existing.
    EXPECT_FALSE(testsupport::exists_no_follow(tree.root()));
    // The tree contains a link to this directory; removal must take the link and leave the
    // contents of its target.
    EXPECT_EQ(testsupport::read_file(tree.outside() + "/" + FixtureTree::kOutsideFile), "outside\n");
}

// Marks a file immutable, so that even root cannot delete it, for the
// lifetime of the object.
class Immutable {
public:
    // Remembers whether the flag was really set, which depends on privileges and the file system;
    // callers ask applied() before relying on it.
    explicit Immutable(const std::string& path) : path_(path) { applied_ = set(true); }
    // Clears the flag again, since otherwise the file could not be deleted with the fixture. As a
    // local of the test body, the object is destroyed before the fixture.
    ~Immutable() {
        if (applied_) set(false);
    }
    bool applied() const { return applied_; }

private:
    bool set(bool on) {
        // Read access is enough for the flag ioctls, and clearing depends on that: an immutable
        // file cannot be opened for writing.
        int fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        int flags = 0;
        // Reads the current flags first so that the write changes the immutable bit alone; if the
        // read fails, the && below skips the write.
        bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        close(fd);
        return ok;
    }
    std::string path_;
    bool applied_ = false;
};

TEST_F(FileBuiltins, RmFrReportsEachFailureAndGoesOn) {
    Immutable stuck(tree.path("sub/inner/deep.txt"));
    if (!stuck.applied()) GTEST_SKIP() << "cannot make a file undeletable here (needs CAP_LINUX_IMMUTABLE)";
    EXPECT_EQ(run_in_tree("(rm-fr \"{T}\")"), "nil");
    // Removal goes depth first, so the messages run from the file up to the root: each parent
    // fails in turn because the child below it is still there.
    EXPECT_EQ(messages(), expected("{T}/sub/inner/deep.txt: Operation not permitted\n"
                                   "{T}/sub/inner: Directory not empty\n"
                                   "{T}/sub: Directory not empty\n"
                                   "{T}: Directory not empty\n"));
    // Everything else went; what the link points to stayed.
    EXPECT_EQ(run_in_tree("(list (readdir \"{T}\") (readdir \"{T}/sub\"))"), "((\"sub\") (\"inner\"))");
    EXPECT_EQ(testsupport::read_file(tree.outside() + "/" + FixtureTree::kOutsideFile), "outside\n");
}

// Paths far beyond 259 bytes are used whole.
TEST_F(FileBuiltins, LongPathsAreNeverCut) {
    std::string relative;
    std::string path = tree.root();
    // Six levels of 120 bytes give a relative path of 6 * 120 + 5 = 725 bytes, while a single name
    // stays below the 255-byte limit of common Linux file systems.
    for (int level = 0; level < 6; ++level) {
        std::string name = std::string(120, static_cast<char>('a' + level));
        // The same path is built twice: relative goes behind {T} in Lisp source, path is used for
        // the direct system calls.
        relative += (relative.empty() ? "" : "/") + name;
        path += "/" + name;
        ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
    }
    ASSERT_TRUE(testsupport::write_file(path + "/file", "12345"));
    const std::string deep = "{T}/" + relative;
    EXPECT_EQ(run_in_tree("(readdir \"" + deep + "/\")"), "(\"file\")");
    EXPECT_EQ(run_in_tree("(nth 1 (stat \"" + deep + "/file\"))"), "5");
    EXPECT_EQ(run_in_tree("(copy-file \"" + deep + "/file\" \"" + deep + "/copy\")"), expected("\"" + deep + "/copy\""));
    EXPECT_EQ(testsupport::read_file(path + "/copy"), "12345");
    // Naming the top level alone must clear all six levels, so the deeper paths reached during the
    // removal have to be whole too.
    EXPECT_EQ(run_in_tree("(rm-fr \"{T}/" + std::string(120, 'a') + "\")"), expected("\"{T}/" + std::string(120, 'a') + "\""));
    EXPECT_EQ(messages(), "");
    EXPECT_FALSE(testsupport::exists_no_follow(tree.path(std::string(120, 'a'))));
}

}  // namespace
}  // namespace filetests
