// The ending matcher answers as the plain test of every ending does, for
// names that end alike in every way that matters: case, one-byte and empty
// endings, endings that are not texts, bytes above 0x7F, short names.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "lisp/ending_matcher.h"
#include "lisp/text_trace.h"

namespace {

using Endings = lisp::EndingMatcher::Endings;

// Names made of the bytes the endings are made of, so that most of them
// share some ending in part or in whole.
std::string random_name(std::mt19937& random) {
    static const std::string bytes = "aAbBzZ.tTxX7\x80\xE9\xC9";
    std::string name(random() % 7, ' ');
    for (char& c : name) c = bytes[random() % bytes.size()];
    return name;
}

TEST(EndingMatcher, AnswersAsTheTestOfEveryEnding) {
    const std::vector<Endings> cases = {
        {},
        {".txt"},
        {".TXT", ".tx", "t"},
        {std::nullopt, ".zip", std::nullopt},
        {"", ".a"},
        {".a", ""},
        {"x", "X", ".Bz", "bz"},
        {"Z", ".tX"},
        {"\xE9", "\x80\xE9", ".\xC9"},
        {"aAbBzZ", "zz", "z", "", "z"},
        {".sh", ".py", ".pl", ".run", ".AppImage", ".exe", ".com", ".bat", ".cmd"},
    };
    std::mt19937 random(11);
    for (const Endings& endings : cases) {
        lisp::EndingMatcher matcher(endings);
        EXPECT_EQ(matcher.endings(), endings);
        for (int n = 0; n < 20000; ++n) {
            std::string name = random_name(random);
            ASSERT_EQ(matcher.first_place(name), lisp::first_ending_place(name, endings))
                << "name [" << name << "], case " << (&endings - cases.data());
        }
        // Each ending itself, in both cases, and with a byte before it.
        for (const auto& ending : endings) {
            if (!ending) continue;
            for (std::string name : {*ending, "q" + *ending, std::string("Z") + *ending}) {
                EXPECT_EQ(matcher.first_place(name), lisp::first_ending_place(name, endings)) << name;
                for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                EXPECT_EQ(matcher.first_place(name), lisp::first_ending_place(name, endings)) << name;
            }
        }
    }
}

TEST(EndingMatcher, FindsTheFirstFittingEnding) {
    lisp::EndingMatcher matcher({".gz", std::nullopt, ".tar.gz", "", ".GZ"});
    EXPECT_EQ(matcher.first_place("a.TAR.GZ"), 1);
    EXPECT_EQ(matcher.first_place("a.tgz"), 4) << "its last two bytes are those of .gz, not all three";
    EXPECT_EQ(matcher.first_place("a.txt"), 4) << "the empty ending fits every name";
    EXPECT_EQ(matcher.first_place(""), 4);
    EXPECT_EQ(lisp::EndingMatcher({".c", ".h"}).first_place("main.cpp"), 0);
    EXPECT_EQ(lisp::EndingMatcher().first_place("x"), 0);
}

}  // namespace
