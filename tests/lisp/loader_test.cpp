/*
 * Writes small Lisp files into a fresh temporary directory, loads them through lisp::load_file and
 * checks the return code, the variables left behind and the text reported. A completed load
 * returns 0; an unreadable file, a syntax error or a file without a form returns -1. The fixture
 * makes the directory before a test and removes it afterwards. Since messages() hands over the
 * collected text and empties it, some tests call it just to discard reports.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/support/lisp_fixture.h"

namespace {

namespace fs = std::filesystem;

class LoaderTest : public testsupport::LispTest {
protected:
    void SetUp() override {
        LispTest::SetUp();
        char pattern[] = "/tmp/wex-load-XXXXXX";
        // mkdtemp fills in the X's in place, so pattern must be a writable array; a failed call
        // leaves SetUp here, before dir is set.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        fs::remove_all(dir);
        LispTest::TearDown();
    }
    std::string write(const std::string& name, const std::string& bytes) {
        std::string path = (dir / name).string();
        // The temporary stream is closed at the end of this statement, so the bytes are written
        // out before load opens the file. Binary mode keeps CR, LF and 0x1A as given.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    int load(const std::string& path) { return lisp::load_file(*interpreter, testsupport::cp932(path)); }

    fs::path dir;
};

TEST_F(LoaderTest, CommentWithoutFinalNewlineStillLoads) {
    EXPECT_EQ(load(write("a.l", "(setq a 1)\n; the end")), 0);
    EXPECT_EQ(run("a"), "1");
}

TEST_F(LoaderTest, NestedLoadsContinueWithTheOuterFile) {
    std::string inner = write("inner.l", "(setq order (cons 'inner order))");
    // order goes from (start) to (inner start) during the nested load, then to (after inner
    // start), which needs the outer file's reading position to survive the inner load.
    write("outer.l", "(setq order '(start)) (load \"" + inner + "\") (setq order (cons 'after order))");
    EXPECT_EQ(load((dir / "outer.l").string()), 0);
    EXPECT_EQ(run("order"), "(after inner start)");
    EXPECT_EQ(run("(load 5)"), "nil");
    EXPECT_EQ(messages(), "(load <filename>)\n");
}

TEST_F(LoaderTest, SyntaxErrorStopsTheLoadButKeepsEarlierDefinitions) {
    EXPECT_EQ(load(write("bad.l", "(setq before 1) ) (setq after 1)")), -1);
    EXPECT_EQ(run("before"), "1");
    EXPECT_EQ(run("after"), "nil");
    // The load reports the stray parenthesis; the second line comes from run("after") above.
    EXPECT_EQ(messages(), "lisp: Right parensis exists instead of atom or list.\nlisp:: Undefined variable: after\n");
}

TEST_F(LoaderTest, EmptyOrCommentOnlyFilesFail) {
    EXPECT_EQ(load(write("empty.l", "")), -1);
    EXPECT_EQ(load(write("comments.l", "; nothing\n  \n")), -1);
    EXPECT_EQ(messages(), "lisp: Error in token-analyzer.\nlisp: Error in token-analyzer.\n");
}

TEST_F(LoaderTest, MissingFileIsReportedWithTheSystemError) {
    std::string path = (dir / "missing.l").string();
    testing::internal::CaptureStderr();
    EXPECT_EQ(load(path), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), path + ": No such file or directory\n");
    EXPECT_EQ(messages(), "load: Can't read `" + path + "' .\n");
    EXPECT_EQ(run("(load \"" + path + "\")"), "nil");
}

TEST_F(LoaderTest, ADirectoryIsNotALispFile) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(load(dir.string()), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Is a directory"), std::string::npos);
    messages();
}

TEST_F(LoaderTest, CtrlZEndsTheText) {
    EXPECT_EQ(load(write("z.l", std::string("(setq a 1)\x1A(setq b 2)"))), 0);
    EXPECT_EQ(run("b"), "nil");
    messages();
}

TEST_F(LoaderTest, Utf8AndCrLfFilesAreTakenAsTheyWereMeant) {
    EXPECT_EQ(load(write("u.l", "(setq s \"日本\r\nX\")\r\n(setq n (length s))\r\n")), 0);
    EXPECT_EQ(run("n"), "6") << "two double-byte characters, LF, X";
    EXPECT_EQ(run("s"), "\"日本\nX\"");
}

// Only a CR before LF goes; a lone CR, and one at the very end, stay. A
// file larger than any read block arrives whole.
TEST_F(LoaderTest, LoneCarriageReturnsStayAndLongFilesArriveWhole) {
    EXPECT_EQ(load(write("cr.l", "(setq a \"x\ry\r\r\nz\")\r\n(setq b (length a))\r")), 0);
    EXPECT_EQ(run("b"), "6") << "x CR y CR LF z";
    std::string padding(200000, ' ');
    // c ends as 2 only if the form behind the 200000 spaces is read too.
    EXPECT_EQ(load(write("long.l", "(setq c 1)" + padding + "(setq c 2)")), 0);
    EXPECT_EQ(run("c"), "2");
    messages();
}

TEST_F(LoaderTest, TraceShowsEveryTopLevelFormBeforeItRuns) {
    // Tracing is still off when the first form is reached, so the expected output shows just (setq
    // x 1).
    std::string path = write("t.l", "(setq vel-lisp-trace t)\n(setq x 1)\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(load(path), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "CONS\tsetq\n\tCONS\tx\n\t\tCONS\t1\n\t\t\tnil\n");
}

}  // namespace
