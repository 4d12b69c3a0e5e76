// The prompts' history: kept per prompt, newest last, one copy of each
// text, a hundred at most, in the state file, written aside and read
// leniently; and Tab's path completion.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "commands/path_completion.h"
#include "app/prompt_history.h"
#include "tests/support/session_fixture.h"
#include "util/dbcs.h"
#include "util/encoding.h"

namespace {

using app::PromptHistory;
using Histories = std::map<std::string, std::vector<std::string>>;

// $XDG_STATE_HOME in a tree of the test's own, put back afterwards.
class StateFolder : public ::testing::Test {
protected:
    void SetUp() override {
        util::nls_init();
        if (const char* old = std::getenv("XDG_STATE_HOME")) saved_ = old, had_ = true;
        setenv("XDG_STATE_HOME", tree.at("state").c_str(), 1);
    }
    void TearDown() override {
        if (had_) setenv("XDG_STATE_HOME", saved_.c_str(), 1);
        else unsetenv("XDG_STATE_HOME");
    }
    std::string file() const { return tree.at("state/wex/prompt-history"); }
    std::string content() const {
        std::ifstream in(file());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    testsupport::SessionTree tree{std::initializer_list<const char*>{}};
    PromptHistory histories;  // a run's, read from the file when first asked

private:
    std::string saved_;
    bool had_ = false;
};

TEST_F(StateFolder, TextsAreKeptAcrossRunsNewestLastOnceEach) {
    PromptHistory& history = histories;
    history.add("Go", "/tmp");
    history.add("Go", "/home");
    history.add("Copy", "/mnt/usb");
    history.add("Go", "/tmp");
    history.add("Go", "");
    struct stat status {};
    ASSERT_EQ(stat(tree.at("state/wex").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u) << "the folder is the user's alone";
    EXPECT_EQ(content(), "Copy\t/mnt/usb\nGo\t/home\nGo\t/tmp\n");
    history.forget();  // a new run
    EXPECT_EQ(history.texts("Go"), (std::vector<std::string>{"/home", "/tmp"}));
    EXPECT_EQ(history.texts("Copy"), (std::vector<std::string>{"/mnt/usb"}));
    EXPECT_TRUE(history.texts("Mkdir").empty());
}

TEST_F(StateFolder, AHundredTextsAtMost) {
    PromptHistory& history = histories;
    for (int i = 0; i < 130; ++i) history.add("Go", "/d" + std::to_string(i));
    history.forget();
    const std::vector<std::string>& texts = history.texts("Go");
    ASSERT_EQ(texts.size(), app::kHistoryLength);
    EXPECT_EQ(texts.front(), "/d30");
    EXPECT_EQ(texts.back(), "/d129");
}

// Two wex at once: each takes in what the other wrote before it writes.
TEST_F(StateFolder, ATextAnotherRunWroteIsKept) {
    PromptHistory& history = histories;
    history.add("Go", "/mine");
    {
        std::ofstream other(file(), std::ios::app);
        other << "Go\t/theirs\n";
    }
    history.add("Go", "/mine-again");
    history.forget();
    EXPECT_EQ(history.texts("Go"), (std::vector<std::string>{"/theirs", "/mine", "/mine-again"}));
}

// Escapes round-trip; Japanese text is stored as the system encoding has
// it; lines that do not read are skipped.
TEST(PromptHistoryFile, EncodesAndDecodesLeniently) {
    util::nls_init();
    Histories histories{{"Run", {"printf 'a\\tb\\n'", "line\nfeed\ttab\\back\rcr"}},
                        {"Go", {util::to_internal("/tmp/日本")}}};
    std::string file = PromptHistory::encode(histories);
    EXPECT_NE(file.find("/tmp/日本"), std::string::npos) << "readable in a UTF-8 editor";
    EXPECT_EQ(PromptHistory::decode(file), histories);
    Histories decoded = PromptHistory::decode("no tab here\nGo\t/ok\n\t/no-name\nGo\tbad\\q escape\nGo\t\n" + file +
                                              "Go\t/last-line-without-feed");
    EXPECT_EQ(decoded["Go"], (std::vector<std::string>{"/ok", util::to_internal("/tmp/日本"), "/last-line-without-feed"}));
    EXPECT_EQ(decoded["Run"], histories["Run"]);
}

// Tab: one fit is put in (a directory with '/'), several give their shared
// start and are the choices; hidden names only when asked for; "~" is
// home; a command line completes its last word.
class Completion : public ::testing::Test {
protected:
    void SetUp() override {
        util::nls_init();
        ASSERT_EQ(chdir(tree.root().c_str()), 0);
        if (const char* old = std::getenv("HOME")) home_ = old;
        setenv("HOME", tree.at("alpha").c_str(), 1);
    }
    void TearDown() override { setenv("HOME", home_.c_str(), 1); }
    screen::Completion complete(const std::string& text, int cursor = -1) {
        return commands::PathCompleter().complete(text, cursor < 0 ? static_cast<int>(text.size()) : cursor);
    }
    testsupport::SessionTree tree{{"alpha/", "alps.txt", "beta", ".hidden", "alpha/inner.txt", "日本/"}};
    std::string home_;
};

TEST_F(Completion, OneFitSeveralFitsNone) {
    screen::Completion several = complete("al");
    EXPECT_EQ(several.text, "alp");
    EXPECT_EQ(several.cursor, 3);
    EXPECT_EQ(several.choices, (std::vector<std::string>{"alpha/", "alps.txt"}));
    EXPECT_EQ(complete("alph").text, "alpha/");
    EXPECT_TRUE(complete("alph").choices.empty());
    EXPECT_EQ(complete("b").text, "beta");
    EXPECT_EQ(complete("zz").text, "zz") << "nothing fits: unchanged";
    EXPECT_EQ(complete("/no/such/dir/x").text, "/no/such/dir/x");
    EXPECT_EQ(complete(tree.root() + "/alpha/in").text, tree.root() + "/alpha/inner.txt");
    EXPECT_EQ(complete(util::to_internal("日")).text, util::to_internal("日本/"));
}

TEST_F(Completion, HiddenNamesHomeAndWords) {
    EXPECT_EQ(complete("").choices.size(), 4u) << "no hidden name without a dot";
    EXPECT_EQ(complete(".h").text, ".hidden");
    EXPECT_EQ(complete("~/in").text, tree.at("alpha") + "/inner.txt") << "~ is home";
    EXPECT_EQ(complete("~").text, tree.at("alpha") + "/");
    EXPECT_EQ(complete("ls -l be").text, "ls -l beta") << "the last word";
    screen::Completion middle = complete("alph and more", 4);
    EXPECT_EQ(middle.text, "alpha/ and more") << "what follows the cursor stays";
    EXPECT_EQ(middle.cursor, 6);
}

}  // namespace
