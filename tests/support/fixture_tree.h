// A temporary directory of awkward entries for file and panel tests, and a
// second directory outside it that a link inside points to. Both are
// removed, with everything in them, when the object goes.
//
// Entries (names in the system encoding, the locale being UTF-8):
//   read-only.txt          a file without write permission
//   link-to-outside        symbolic link to outside(), a directory holding kept.txt
//   dangling-link          symbolic link to a name that does not exist
//   name with spaces.txt   a file
//   bad-\xff\xfe-name      a name that is not valid UTF-8
//   日本語の名前.txt        a Japanese name
//   empty-dir              an empty directory
//   old-40000.bin          40,000 bytes of pattern(), modified at kOldTime
//   .hidden                a file whose name starts with '.'
//   sub/inner/deep.txt     a nested file, and sub/locked (a directory
//                          without any permission) holding a read-only file
#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace testsupport {

class FixtureTree {
public:
    static constexpr const char* kReadOnly = "read-only.txt";
    static constexpr const char* kLinkOutside = "link-to-outside";
    static constexpr const char* kDangling = "dangling-link";
    static constexpr const char* kSpaces = "name with spaces.txt";
    static constexpr const char* kNotUtf8 = "bad-\xff\xfe-name";
    static constexpr const char* kJapanese = "日本語の名前.txt";
    static constexpr const char* kEmptyDir = "empty-dir";
    static constexpr const char* kOldFile = "old-40000.bin";
    static constexpr const char* kHidden = ".hidden";
    static constexpr const char* kSub = "sub";
    static constexpr const char* kOutsideFile = "kept.txt";
    static constexpr std::size_t kOldFileSize = 40000;
    static constexpr std::time_t kOldTime = 631152000 + 86400 * 40;  // 1990-02-10 00:00 UTC

    FixtureTree();
    ~FixtureTree();
    FixtureTree(const FixtureTree&) = delete;
    FixtureTree& operator=(const FixtureTree&) = delete;

    // False when the tree could not be built (what failed is in error()).
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    const std::string& root() const { return root_; }
    const std::string& outside() const { return outside_; }
    // root() + "/" + relative.
    std::string path(std::string_view relative) const;

    // The contents of the 40,000-byte file (and a helper for other sizes).
    static std::string pattern(std::size_t size);

    // Every name of the top directory, as the tree was built.
    static const char* const kTopNames[];
    static const std::size_t kTopNameCount;

private:
    void build();
    void fail(const std::string& what);

    std::string root_;
    std::string outside_;
    std::string error_;
};

// The extended attribute that keeps a file's DOS attribute bits, by the
// name the documents give it: a new name is a change of the documents (and
// of every user's files) together with this line.
constexpr const char* kStoredAttributeName = "user.wex.attrib";

// File helpers for tests (paths in the system encoding).
std::string read_file(const std::string& path);
bool write_file(const std::string& path, std::string_view contents);
bool exists_no_follow(const std::string& path);

// Removes a tree without following links, opening up directories without
// permission first; independent of the code under test.
void remove_test_tree(const std::string& path);

}  // namespace testsupport
