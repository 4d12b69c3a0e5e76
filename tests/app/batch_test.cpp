// wex --batch as a whole process: banner, init file, -f files, warnings and
// exit codes, with the init file found beside the executable.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int exit_code;
    std::string err;
    std::string out;
};

class BatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/wex-batch-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        fs::copy_file(fs::path(WEX_BINARY_DIR) / "wex", dir / "wex");
    }
    void TearDown() override { fs::remove_all(dir); }

    void write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }

    // Runs a shell command line in the test directory.
    Outcome shell(const std::string& command) {
        std::string err_file = (dir / "stderr.txt").string();
        std::string out_file = (dir / "stdout.txt").string();
        std::string line = "cd '" + dir.string() + "' && " + command + " 2>'" + err_file + "' >'" + out_file + "'";
        int status = std::system(line.c_str());
        std::stringstream err, out;
        err << std::ifstream(err_file).rdbuf();
        out << std::ifstream(out_file).rdbuf();
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, err.str(), out.str()};
    }

    // Loads script after the default init file; what it printed, or a
    // failure when wex did not end normally.
    ::testing::AssertionResult default_init_prints(const std::string& script, const std::string& printed) {
        fs::copy_file(fs::path(WEX_BINARY_DIR) / "wex.ini", dir / "wex.ini");
        write("script.l", script);
        Outcome out = shell("./wex --batch -f script.l");
        if (out.exit_code != 0) return ::testing::AssertionFailure() << "exit " << out.exit_code << ": " << out.err;
        if (out.err.find(": " + printed + "\n") == std::string::npos)
            return ::testing::AssertionFailure() << "printed no \"" << printed << "\": " << out.err;
        return ::testing::AssertionSuccess();
    }

    fs::path dir;
};

constexpr const char* kBanner = "wex.exe  build #322 (Tue Mar  5 16:55:37 UTC 1996)\n";

TEST_F(BatchTest, LoadsInitFileThenFilesInOrder) {
    write("wex.ini", "(setq order '(ini))");
    write("a.l", "(setq order (cons 'a order))");
    write("b.l", "(setq order (cons 'b order)) (_print-list order)");
    Outcome out = shell("./wex --batch -f a.l -fb.l");
    EXPECT_EQ(out.exit_code, 0);
    EXPECT_EQ(out.err, std::string(kBanner) + "(\nb\n \na\n \nini\n)\n\n");
}

TEST_F(BatchTest, WarningsForTheCommandLine) {
    write("wex.ini", "(setq x 1)");
    Outcome out = shell("./wex --batch one two three -x -f");
    EXPECT_EQ(out.exit_code, 0);
    EXPECT_EQ(out.err, std::string(kBanner) +
                           "Warning: number of parameters is too many.\n"
                           "Option -f requires filename.\n");
}

TEST_F(BatchTest, MissingOrBrokenInitFileEndsWithCodeThree) {
    Outcome missing = shell("./wex --batch");
    EXPECT_EQ(missing.exit_code, 3);
    EXPECT_NE(missing.err.find("wex.ini: No such file or directory\n"), std::string::npos) << missing.err;
    EXPECT_NE(missing.err.find("load: Can't read `"), std::string::npos) << missing.err;

    write("wex.ini", "(setq a 1) (");
    EXPECT_EQ(shell("./wex --batch").exit_code, 3);
}

TEST_F(BatchTest, AFailingLoadOfAnExtraFileIsReportedAndIgnored) {
    write("wex.ini", "(setq x 1)");
    Outcome out = shell("./wex --batch -f nowhere.l");
    EXPECT_EQ(out.exit_code, 0);
    EXPECT_NE(out.err.find("load: Can't read `nowhere.l' .\n"), std::string::npos);
}

TEST_F(BatchTest, BareNameFoundOnPathReadsTheInitFileBesideTheExecutable) {
    fs::create_directory(dir / "bin");
    fs::rename(dir / "wex", dir / "bin" / "wex");
    write("bin/wex.ini", "(_print \"found on PATH\")");
    write("wex.ini", "(_print \"wrong directory\")");
    Outcome out = shell("PATH='" + (dir / "bin").string() + ":/usr/bin:/bin' wex --batch");
    EXPECT_EQ(out.exit_code, 0);
    EXPECT_NE(out.err.find("文字列: found on PATH"), std::string::npos) << out.err;

    fs::create_directory(dir / "links");
    fs::create_symlink(dir / "bin" / "wex", dir / "links" / "wex");
    out = shell("links/wex --batch");
    EXPECT_NE(out.err.find("文字列: found on PATH"), std::string::npos) << "links are resolved: " << out.err;
}

TEST_F(BatchTest, HelpAndVersion) {
    Outcome help = shell("./wex --help");
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_EQ(help.out.rfind("usage: wex", 0), 0u) << help.out;
    Outcome version = shell("./wex --version");
    EXPECT_EQ(version.exit_code, 0);
    EXPECT_EQ(version.out, kBanner);
}

TEST_F(BatchTest, MessagesReachStandardErrorInTheLocaleEncoding) {
    write("wex.ini", "(_print \"日本\")");
    Outcome utf8 = shell("LC_ALL=C.UTF-8 ./wex --batch");
    EXPECT_NE(utf8.err.find("文字列: 日本\n"), std::string::npos) << utf8.err;
}

// A hostile file name in a message: its control bytes never reach the
// terminal, and bytes with no character show as \xHH, as the screen shows
// them in hex.
TEST_F(BatchTest, MessagesShowControlBytesAsTheScreenDoes) {
    std::ofstream(dir / "evil\x1b[31mred\x07") << "";
    std::ofstream(dir / "bad-\xff") << "";
    write("wex.ini", "(let ((names (readdir \".\"))) (while names (message (car names) \"|\") (setq names (cdr names))))");
    Outcome out = shell("LC_ALL=C.UTF-8 ./wex --batch");
    EXPECT_EQ(out.err.find('\x1b'), std::string::npos) << out.err;
    EXPECT_EQ(out.err.find('\x07'), std::string::npos) << out.err;
    EXPECT_NE(out.err.find("evil?[31mred?|"), std::string::npos) << out.err;
    EXPECT_NE(out.err.find("bad-\\xff|"), std::string::npos) << out.err;
}

// The default init file's bind: a key bound again has one entry in force,
// the newest, the other entries keep their order, and the help lists the
// key under its new text only.
TEST_F(BatchTest, DefaultInitFileRebindingKeepsOneEntryPerKey) {
    EXPECT_TRUE(default_init_prints(
        "(defvar before (bindings-in-force))"
        "(bind nil \"q\" '(beep) \"Sound\")"
        "(bind nil \"z\" '(beep) \"Zed\")"
        "(defvar after (bindings-in-force))"
        "(defun count-q (list)"
        "  (let ((n 0)) (while list (if (= (second (car list)) 113) (setq n (+ n 1))) (setq list (cdr list))) n))"
        "(defun first-not-q (list)"
        "  (if (= (second (car list)) 113) (car (cdr list)) (car list)))"
        "(defun help-keys (text lines)"
        "  (let ((keys nil)) (while lines (if (string= (second (car lines)) text) (setq keys (first (car lines))))"
        "    (setq lines (cdr lines))) keys))"
        "(_print (sprintf \"%d %d %d %d %d %s [%s] [%s]\" (- (length after) (length before)) (count-q after)"
        "  (second (first after)) (second (second after))"
        "  (if (equal (third after) (first-not-q before)) 1 0) (fourth (second after))"
        "  (help-keys \"Sound\" (help-lines)) (help-keys \"Quit\" (help-lines))))",
        "1 1 122 113 1 Sound [q] [F10, Esc 0, Alt-0]"));
}

// A command that binds keys as it runs: the hidden entries are dropped, so
// the list stays short and the entry in force is the newest.
TEST_F(BatchTest, DefaultInitFileRebindingManyTimesKeepsTheListShort) {
    EXPECT_TRUE(default_init_prints(
        "(defvar before (length (bindings-in-force)))"
        "(defvar n 0)"
        "(while (< n 1000) (bind nil \"z\" (list 'beep n) \"Zed\") (setq n (+ n 1)))"
        "(_print (sprintf \"%d %d %d\" (if (<= (length *bindings*) (+ before 257)) 1 0)"
        "  (- (length (bindings-in-force)) before) (second (third (first (bindings-in-force))))))",
        "1 1 999"));
}

}  // namespace
