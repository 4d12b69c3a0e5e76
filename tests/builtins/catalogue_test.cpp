// The registry rows of the arithmetic, string, glob and path-string
// families: each name once, with its evaluate flag and arity, and aliases
// sharing one handler.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

#include "lisp/builtin.h"
#include "program/builtin_registry.h"

namespace {

using lisp::FunctionKind;

// Names that share an arity stand in one string, which the tests split at white space.
struct Rows {
    int arity;
    const char* names;  // separated by spaces
};

// Functions listed with kAnyArity check their operand count themselves, as the usage text for (+
// 5) shows; a fixed arity is checked before the handler is needed.
const Rows kRows[] = {
    {lisp::kAnyArity, "* + - / & logand logior | ^ logxor eor xor"},
    {1, "1+ 1- zerop plusp minusp evenp oddp lognot ~ atom consp integerp listp null numberp stringp symbolp"},
    {2, "= == != /= < <= =< > >= => << >>"},
    {lisp::kAnyArity, "concat strcat sprintf string-downcase string-upcase string-split string-tail= subseq"},
    {1, "string"},
    {2, "char index strchr rindex strrchr stristr strstr strcmp string< string<= string= string== string!= "
        "string/= string> string>= string-fill"},
    {1, "add-last-sep basename delete-last-name delete-last-sep omit-period tobslash toslash"},
    {2, "glob-match"},
};

// A shared handler does not tell its names apart, which is why (&) complains as logand.
const char* const kAliases[][2] = {
    {"logand", "&"}, {"logior", "|"}, {"lognot", "~"}, {"eor", "xor"}, {"logxor", "^"},
    {"=", "=="}, {"!=", "/="}, {"<=", "=<"}, {">=", "=>"}, {"integerp", "numberp"},
    {"index", "strchr"}, {"rindex", "strrchr"}, {"string=", "string=="}, {"string!=", "string/="},
    {"concat", "strcat"},
};

// Goes through the whole registry instead of stopping at the first match, so that a name entered
// twice is reported. The result is null for an unknown name and the last match for a repeated one.
const lisp::BuiltinEntry* row(const std::string& name) {
    const lisp::BuiltinEntry* found = nullptr;
    for (const lisp::BuiltinEntry& entry : program::builtin_registry()) {
        if (name != entry.name) continue;
        EXPECT_EQ(found, nullptr) << name << " stands twice in the registry";
        found = &entry;
    }
    return found;
}

TEST(Catalogue, EveryNameHasItsFlagAndArity) {
    int names = 0;
    for (const Rows& rows : kRows) {
        std::istringstream words(rows.names);
        for (std::string name; words >> name; ++names) {
            const lisp::BuiltinEntry* entry = row(name);
            // Stops the test at an unknown name, since the checks after it read through the
            // pointer.
            ASSERT_NE(entry, nullptr) << name;
            EXPECT_EQ(entry->kind, FunctionKind::Builtin) << name;
            EXPECT_EQ(entry->arity, rows.arity) << name;
            EXPECT_NE(entry->handler, nullptr) << name;
        }
    }
    // Arithmetic has 12 + 17 + 12 names, strings 8 + 1 + 17, paths 7 and globbing 1, together 75.
    // A name added to kRows or dropped from it needs this sum changed as well.
    EXPECT_EQ(names, 41 + 26 + 7 + 1);
}

TEST(Catalogue, AliasesShareOneHandler) {
    for (const auto& pair : kAliases) {
        const lisp::BuiltinEntry* a = row(pair[0]);
        const lisp::BuiltinEntry* b = row(pair[1]);
        ASSERT_TRUE(a && b) << pair[0];
        EXPECT_EQ(a->handler, b->handler) << pair[0] << " / " << pair[1];
    }
    // and distinct functions do not
    EXPECT_NE(row("string<")->handler, row("string<=")->handler);
    EXPECT_NE(row("+")->handler, row("-")->handler);
}

// The evaluator hands these families a list that lives only for the call;
// list returns its argument list and so must never be among them.
TEST(Catalogue, OnlyCheckedFamiliesBorrowTheirArgumentList) {
    for (const Rows& rows : kRows) {
        std::istringstream words(rows.names);
        // A handler with this trait must not keep or return its argument list, because the cells
        // are gone once the call ends. Check that before adding a family to kRows.
        for (std::string name; words >> name;) EXPECT_TRUE((row(name)->traits & lisp::kBorrowsArguments) != 0) << name;
    }
    for (const char* name : {"list", "append", "cons", "mapcar", "eval", "load"})
        EXPECT_FALSE((row(name)->traits & lisp::kBorrowsArguments) != 0) << name;
}

// Comparing neighbours is enough: if each pair is in order, so is the whole table. A new row
// therefore has to go in at its sorted place.
TEST(Catalogue, RegistryIsInRegistryOrder) {
    auto rows = program::builtin_registry();
    for (std::size_t i = 1; i < rows.size(); ++i)
        EXPECT_TRUE(program::registry_order(rows[i - 1].name, rows[i].name)) << rows[i - 1].name << " " << rows[i].name;
}

}  // namespace
