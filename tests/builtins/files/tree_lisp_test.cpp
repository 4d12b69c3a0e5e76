/*
 * Turns the placeholder texts of the test tables into Lisp source and into expected output. Both
 * go through the same replacement, but paths in an expression are first converted and escaped by
 * lisp_text, while expected texts take them as raw bytes. The fixture also clears the umask for
 * each test and restores it before the base class is torn down.
 */
#include "tests/builtins/files/tree_lisp_test.h"

#include <cstdio>

#include "util/encoding.h"

namespace filetests {

std::string lisp_text(const std::string& external) {
    std::string out;
    for (unsigned char c : util::to_internal(external)) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7F) {
            // Room for the backslash, "x", two digits and the closing NUL.
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02x", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
    // The search resumes behind the inserted text, so a replacement that contains the placeholder
    // is not expanded again.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

void TreeLispTest::SetUp() {
    testsupport::LispTest::SetUp();
    ASSERT_TRUE(tree.ok()) << tree.error();
    // Modes in expectations are exact: nothing masked.
    saved_umask_ = umask(0);
}

void TreeLispTest::TearDown() {
    umask(saved_umask_);
    testsupport::LispTest::TearDown();
}

std::string TreeLispTest::expression(const std::string& text) const {
    std::string out = replace_all(text, "{T}", lisp_text(tree.root()));
    out = replace_all(out, "{O}", lisp_text(tree.outside()));
    return replace_all(out, "{bad}", lisp_text(testsupport::FixtureTree::kNotUtf8));
}

std::string TreeLispTest::expected(const std::string& text) const {
    std::string out = replace_all(text, "{T}", tree.root());
    out = replace_all(out, "{O}", tree.outside());
    return replace_all(out, "{bad}", testsupport::FixtureTree::kNotUtf8);
}

}  // namespace filetests
