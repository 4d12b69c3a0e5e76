// The built-ins beyond the catalogue on a running session, one row each:
// what the cursor entry is, what the panel holds, the search by the start
// of a name, the order, and the file facts with their 64-bit sizes and
// dates of any year.
//
//   tree/  alpha/  big.bin (5,000,000,000 bytes, sparse)  old.txt (3 bytes,
//          1975-06-15 12:00)  link -> old.txt  nowhere -> missing
//          日本.txt  ディレクトリ.txt  file with spaces
#include <gtest/gtest.h>
#include <unistd.h>

#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>

#include "tests/support/session_fixture.h"
#include "util/encoding.h"

namespace {

struct Case {
    const char* lisp;
    const char* value;
    const char* messages;
};

std::ostream& operator<<(std::ostream& out, const Case& c) { return out << c.lisp; }

const Case kCases[] = {
    // The cursor entry, and an entry by index.
    {"(set-cursor \"big.bin\") (entry-info)", "(\"big.bin\" \"5000000000\" $NOW 32 nil)", ""},
    {"(set-cursor \"old.txt\") (entry-info)", "(\"old.txt\" 3 (1975 6 15 12 0 0) 32 nil)", ""},
    {"(set-cursor \"link\") (list (first (entry-info)) (fifth (entry-info)))", "(\"link\" \"old.txt\")", ""},
    {"(set-cursor \"nowhere\") (list (fourth (entry-info)) (fifth (entry-info)))", "(4 \"missing\")", ""},
    {"(list (first (entry-info 0)) (entry-info 99))", "(\"..\" nil)", ""},
    {"(entry-info \"x\")", "nil", "(entry-info [<index>])\n"},
    // What the panel holds: "..", no; directories and files apart.
    {"(panel-totals)", "(7 1 \"5000000013\" 0 0 $FREE)", ""},  // a link counts what it names
    {"(set-cursor \"big.bin\") (select) (set-cursor \"old.txt\") (select) (panel-totals)",
     "(7 1 \"5000000013\" 2 \"5000000003\" $FREE)", ""},
    {"(list (first (panel-totals 1)) (second (panel-totals 1)))", "(0 0)", ""},
    {"(panel-totals 0 1)", "nil", "(panel-totals [<panel>])\n"},
    // The start of a name, letters in any case, characters whole.
    {"(list (find-name-prefix \"OLD\") (find-name-prefix \"al\") (find-name-prefix \"zz\"))", "(6 1 nil)", ""},
    {"(find-name-prefix \"日\")", "8", ""},
    {"(list (find-name-prefix \"ディ\") (find-name-prefix \"\x83\"))", "(7 nil)", ""},
    {"(find-name-prefix \"f\")", "3", ""},
    {"(find-name-prefix 12)", "nil", "(find-name-prefix <text> [<from>])\n"},
    // The order: type and reversed; it is the user's choice.
    {"(sort-order)", "(0 nil)", ""},
    {"(list (set-sort-order ST_LENGTH t) (sort-order) (get-nth-file-name-attribute 2))",
     "(1 (4 1) (\"$ROOT/big.bin\" 32))", ""},
    {"(set-sort-order 9 nil)", "nil", "Directory::sort() : invalid sort type.\n"},
    {"(set-sort-order \"x\" nil)", "nil", "(set-sort-order <type> <reversed>)\n"},
    // Sizes and dates as texts.
    {"(list (size-text 3000) (size-text 3000 t) (size-text \"5000000000\") (size-text \"5000000000\" t))",
     "(\"3000\" \"3,000\" \"4.656G\" \"5,000,000,000\")", ""},
    {"(list (size-text \"10737418240\") (size-text \"1099511627776\"))", "(\"10.00G\" \"1.000T\")", ""},
    {"(list (size+ 2000000000 2000000000) (size+ \"18446744073709551615\" 1) (size+))",
     "(\"4000000000\" \"18446744073709551615\" 0)", ""},
    {"(size-text -1)", "nil", "(size-text <size> [exact])\n"},
    {"(size-text \"12x\")", "nil", "(size-text <size> [exact])\n"},
    {"(list (date-text '(1975 6 15 12 0 0)) (date-text '(1975 6 15 12 0 0) t))",
     "(\"Jun 15  1975\" \"1975-06-15 12:00:00\")", ""},
    {"(date-text '(1975 6))", "nil", "(date-text <date> [full])\n"},
    // File facts, a link followed; why a path cannot be read.
    {"(file-info \"$ROOT/big.bin\")", "(\"5000000000\" $NOW 32 nil)", ""},
    {"(file-info \"$ROOT/link\")", "(3 (1975 6 15 12 0 0) 32 \"old.txt\")", ""},
    {"(list (first (file-info \"$ROOT/nowhere\")) (fourth (file-info \"$ROOT/nowhere\")))", "(0 \"missing\")", ""},
    {"(file-info \"$ROOT/absent\")", "nil", "$ROOT/absent: No such file or directory\n"},
    {"(list (why-unreadable \"$ROOT/old.txt\") (why-unreadable \"$ROOT/alpha\" t))", "(nil nil)", ""},
    {"(list (why-unreadable \"$ROOT/old.txt\" t) (why-unreadable \"$ROOT/nowhere\"))",
     "(\"Not a directory\" \"No such file or directory\")", ""},
    {"(list (expand-path \"~/x\") (expand-path \"a/b\" \"/top\") (expand-path \"/abs\" \"/top\"))",
     "(\"$HOME/x\" \"/top/a/b\" \"/abs\")", ""},
    // Output as text.
    {"(output-of (system \"printf 'one\\\\ntwo\\\\n'; exit 3\"))", "(\"one\ntwo\n\" 3)", ""},
    {"(list (text-lines \"a\nb\n\") (text-lines \"a\n\nc\") (text-lines \"\"))", "((\"a\" \"b\") (\"a\" \"\" \"c\") nil)",
     ""},
};

class EntryCommands : public testsupport::SessionTest, public ::testing::WithParamInterface<Case> {};

std::string substitute(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

TEST_P(EntryCommands, ValueAndMessages) {
    testsupport::SessionTree tree({"alpha/", "old.txt:3", "日本.txt", "ディレクトリ.txt", "file with spaces"});
    int fd = open(tree.at("big.bin").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, 5000000000LL), 0);
    close(fd);
    std::tm old{};
    old.tm_year = 75, old.tm_mon = 5, old.tm_mday = 15, old.tm_hour = 12, old.tm_isdst = -1;
    struct timespec times[2] = {{std::mktime(&old), 0}, {std::mktime(&old), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, tree.at("old.txt").c_str(), times, 0), 0);
    ASSERT_EQ(symlink("old.txt", tree.at("link").c_str()), 0);
    ASSERT_EQ(symlink("missing", tree.at("nowhere").c_str()), 0);
    struct stat big {};
    ASSERT_EQ(stat(tree.at("big.bin").c_str(), &big), 0);
    std::tm made{};
    localtime_r(&big.st_mtime, &made);
    std::string now = "(" + std::to_string(made.tm_year + 1900) + " " + std::to_string(made.tm_mon + 1) + " " +
                      std::to_string(made.tm_mday) + " " + std::to_string(made.tm_hour) + " " +
                      std::to_string(made.tm_min) + " " + std::to_string(made.tm_sec) + ")";
    eval(kQuietHooks);
    start(tree.root(), tree.at("alpha"));
    ASSERT_EQ(messages(), "");
    std::string free = run("(sixth (panel-totals))");
    const Case& c = GetParam();
    auto expand = [&](const char* text) {
        std::string out = substitute(text, "$ROOT", tree.root());
        out = substitute(out, "$NOW", now);
        out = substitute(out, "$FREE", free);
        return substitute(out, "$HOME", std::getenv("HOME") ? std::getenv("HOME") : "");
    };
    std::string value = run(expand(c.lisp));
    EXPECT_EQ(value, expand(c.value));
    EXPECT_EQ(messages(), expand(c.messages));
}

INSTANTIATE_TEST_SUITE_P(Commands, EntryCommands, ::testing::ValuesIn(kCases));

}  // namespace
