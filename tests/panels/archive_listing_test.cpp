// Listings of real archives made here with zip, tar and an LHA writer:
// the sub-directories made up from member paths, extraction into the
// temporary directory, and its removal without following links.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "panels/archive_listing.h"
#include "panels/archive_temp_dir.h"
#include "tests/panels/archive_test_support.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/lisp_fixture.h"
#include "util/dbcs.h"
#include "util/encoding.h"

namespace {

using archivetests::Member;
using archivetests::run_in;
using archivetests::Scratch;
using panels::ArchiveListing;
using testsupport::exists_no_follow;
using testsupport::read_file;
using testsupport::write_file;

// Each test builds archives inside a scratch directory, either by running zip, tar or bsdtar there
// or by writing bytes from the archivetests builders. It then opens them with ArchiveListing and
// checks two sides: the names entriesIn gives, and what extract leaves on disk below tempDir. The
// listing speaks code page 932 while the disk speaks UTF-8, so paths with other than ASCII
// characters are converted on the way in and out. A listing has to stay alive while its extracted
// files are looked at, because its temporary directory goes with it. The builders stamp their
// members with the one time taken here at start-up.
const std::time_t kWhen = std::time(nullptr);

// A directory gets a trailing slash, so one string comparison checks both the name and the kind of
// an entry. The order is left as the listing gives it, so comparing the vectors checks the sorting
// as well.
std::vector<std::string> entry_names(const ArchiveListing& listing, const std::string& inner) {
    std::vector<std::string> names;
    for (const auto& entry : listing.entriesIn(inner))
        names.push_back(entry->getName() + (entry->isDirectory() ? "/" : ""));
    return names;
}

// Shared ground for the tests. Members are destroyed in reverse order of declaration, so scratch
// goes first and keep last; keep that order when adding fields.
class ArchiveListingTest : public ::testing::Test {
protected:
    void SetUp() override {
        util::nls_init();
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs with an
        // empty scratch path.
        ASSERT_FALSE(scratch.path().empty());
    }
    // The tree of the example: lib/a.c, lib/b.c, lib2/c.c.
    std::string example_tree() {
        std::string src = scratch.at("src");
        // The empty string comes first because mkdir makes no parents: src itself must exist
        // before src/lib and src/lib2.
        for (const char* dir : {"", "/lib", "/lib2"}) mkdir((src + dir).c_str(), 0755);
        write_file(src + "/lib/a.c", "int a;\n");
        write_file(src + "/lib/b.c", "int b;\n");
        write_file(src + "/lib2/c.c", "int c;\n");
        return src;
    }
    // Writes the bytes into the scratch directory and returns the full path. The result of the
    // write is not checked here, so a failure shows up in the assertions about the archive.
    std::string file(const std::string& name, const std::string& bytes) {
        write_file(scratch.at(name), bytes);
        return scratch.at(name);
    }

    archivetests::KeepCurrentDirectory keep;
    Scratch scratch;
};

// One kind of archive of the example tree: how to make it.
enum class Writer { Tool, Lha, Rar };
// With Writer::Tool, make needs at least two words, the program and its options, because the
// archive path is inserted at index 2. The other writers leave make empty and build the bytes in
// memory. The label becomes part of a googletest name, so it must be unique and hold letters,
// digits or underscores.
struct Kind {
    const char* label;                      // the test's name
    const char* archive;                    // file name, odd bytes included
    std::vector<std::string> make;          // run in the source tree, the archive inserted third
    Writer writer = Writer::Tool;
    int lha_level = 0;
};

// Googletest finds this by argument-dependent lookup, so it has to stay in the namespace of Kind.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const Kind& kind, std::ostream* os) { *os << kind.label; }

// Adds the parameter to the fixture, so that TEST_P bodies have both the scratch helpers and
// GetParam.
class ArchiveKinds : public ArchiveListingTest, public ::testing::WithParamInterface<Kind> {};

// All kinds of archive must give the same listing and the same files, whoever wrote them; a new
// format needs only another Kind in the list below.
TEST_P(ArchiveKinds, ExampleTreeListsAndExtracts) {
    const Kind& kind = GetParam();
    std::string src = example_tree();
    std::string archive = scratch.at(kind.archive);
    // The in-memory writers do not read the source tree, so these names and contents must match
    // example_tree for the shared expectations to hold.
    std::vector<Member> members = {{"lib/a.c", "int a;\n"}, {"lib/b.c", "int b;\n"}, {"lib2/c.c", "int c;\n"}};
    if (kind.writer == Writer::Lha) {
        ASSERT_TRUE(write_file(archive, archivetests::lzh_archive(members, kind.lha_level, kWhen)));
    } else if (kind.writer == Writer::Rar) {
        ASSERT_TRUE(write_file(archive, archivetests::rar_archive(members, kWhen)));
    } else {
        std::vector<std::string> make = kind.make;
        // For example {"zip", "-qr", "lib", "lib2"} becomes zip -qr <archive> lib lib2, and a
        // bsdtar line gets the archive right after -cf, before --format.
        make.insert(make.begin() + 2, archive);
        ASSERT_EQ(run_in(src, make), 0) << kind.archive;
    }
    ArchiveListing listing(util::to_internal(archive));
    // Fatal, because the paths checked further down are built on this directory.
    ASSERT_FALSE(listing.tempDir().empty());
    // The empty string and "/" both name the top of the archive. Only the sub-directories made up
    // from the member paths show there, not the files below them.
    EXPECT_EQ(entry_names(listing, ""), (std::vector<std::string>{"lib/", "lib2/"})) << kind.archive;
    EXPECT_EQ(entry_names(listing, "/"), (std::vector<std::string>{"lib/", "lib2/"})) << kind.archive;
    EXPECT_EQ(entry_names(listing, "/lib"), (std::vector<std::string>{"a.c", "b.c"})) << kind.archive;
    EXPECT_EQ(entry_names(listing, "/lib2"), (std::vector<std::string>{"c.c"})) << kind.archive;
    EXPECT_TRUE(entry_names(listing, "/li").empty()) << "a prefix of a name is no directory";
    auto top = listing.entriesIn("");
    ASSERT_EQ(top.size(), 2u);
    // The time is a DOS one, with the date in the upper 16 bits and the hour from bit 11 of the
    // lower ones. A zero date counts from 1980, and 12 << 11 is 24576, which is noon.
    EXPECT_EQ(top[0]->getTime(), (0u << 16) | (12u << 11)) << "made-up directories: 1980, 12:00";
    EXPECT_EQ(top[0]->getSize(), 0);

    std::string temp = util::to_external(listing.tempDir());
    listing.extract("/lib/a.c", false);
    EXPECT_EQ(read_file(temp + "/lib/a.c"), "int a;\n") << kind.archive;
    EXPECT_FALSE(exists_no_follow(temp + "/lib/b.c")) << "only the member asked for";
    // With true the name stands for a directory and the members below it come along; with false,
    // as above, one member is meant.
    listing.extract("/lib2", true);
    EXPECT_EQ(read_file(temp + "/lib2/c.c"), "int c;\n") << kind.archive;
    listing.extract("/lib/a.c", false);  // again: the copy is simply made again
    EXPECT_EQ(read_file(temp + "/lib/a.c"), "int a;\n");
}

INSTANTIATE_TEST_SUITE_P(
    Archives, ArchiveKinds,
    ::testing::Values(Kind{"Zip", "t.zip", {"zip", "-qr", "lib", "lib2"}},
                      Kind{"ZipWithPatternCharacters", "-odd [1]*?.ZIP", {"zip", "-qr", "lib", "lib2"}},
                      Kind{"Tar", "t.tar", {"tar", "-cf", "lib", "lib2"}},
                      Kind{"Tgz", "t.tgz", {"tar", "-czf", "lib", "lib2"}},
                      Kind{"TarGz", "t.tar.gz", {"tar", "-czf", "lib", "lib2"}},
                      Kind{"TarBz2", "t.tar.bz2", {"tar", "-cjf", "lib", "lib2"}},
                      Kind{"TarXzWithPatternCharacters", "-odd [1].tar.xz", {"tar", "-cJf", "lib", "lib2"}},
                      Kind{"TarOfDotPaths", "./dots.tar", {"tar", "-cf", "./lib", "./lib2"}},
                      Kind{"LzhLevel0", "level0.lzh", {}, Writer::Lha, 0},
                      Kind{"LzhLevel1", "level1.LZH", {}, Writer::Lha, 1},
                      Kind{"LzhLevel2WithPatternCharacters", "level2 [x].lha", {}, Writer::Lha, 2},
                      Kind{"SevenZip", "t.7z", {"bsdtar", "-cf", "--format=7zip", "lib", "lib2"}},
                      Kind{"Iso", "t.iso", {"bsdtar", "-cf", "--format=iso9660", "lib", "lib2"}},
                      Kind{"Cpio", "t.cpio", {"bsdtar", "-cf", "--format=cpio", "lib", "lib2"}},
                      Kind{"TarZstd", "t.tar.zst", {"bsdtar", "-cf", "--zstd", "lib", "lib2"}},
                      Kind{"Tzst", "t.tzst", {"bsdtar", "-cf", "--zstd", "lib", "lib2"}},
                      Kind{"TarLz4", "-odd [1]*?.tar.lz4", {"bsdtar", "-cf", "--lz4", "lib", "lib2"}},
                      Kind{"Rar", "t.rar", {}, Writer::Rar}),
    [](const ::testing::TestParamInfo<Kind>& kind) { return std::string(kind.param.label); });

// A member name with the archiver's wildcard characters, or one that looks
// like an option, extracts that member and no other.
TEST_F(ArchiveListingTest, WildcardNamesMatchOnlyThemselves) {
    // The names come in pairs: read as a pattern, x[1].txt matches x1.txt, a*b matches aqb, and
    // b\c with its backslash taken as an escape matches bc. The name -d would pass for an option.
    std::vector<Member> members = {{"x[1].txt", "bracket"}, {"x1.txt", "one"}, {"a*b", "star"}, {"aqb", "q"},
                                   {"-d", "dash"},          {"b\\c", "back"}, {"bc", "bc"}};
    std::string src = scratch.at("w");
    mkdir(src.c_str(), 0755);
    for (const Member& m : members) write_file(src + "/" + m.name, m.data);
    std::string zip = file("w.zip", archivetests::zip_archive(members, kWhen));
    // The "--" ends tar's options, so that -d is stored as a file instead of being read as a
    // switch.
    ASSERT_EQ(run_in(src, {"tar", "-cf", scratch.at("w.tar"), "--", "x[1].txt", "x1.txt", "a*b", "aqb", "-d",
                           "b\\c", "bc"}),
              0);
    // In an LHA name '\' separates, so "b\c" would be b/c there.
    std::vector<Member> lha_members = members;
    // Index 5 is the member b\c, so the order of the list above matters here. It leaves six
    // members, the count expected for the LHA archive below.
    lha_members.erase(lha_members.begin() + 5);
    std::string lzh = file("w.lzh", archivetests::lzh_archive(lha_members, 2, kWhen));
    struct Case {
        std::string archive;
        std::vector<const char*> asked;
    };
    const Case cases[] = {{zip, {"x[1].txt", "a*b", "-d", "b\\c"}},
                          {scratch.at("w.tar"), {"x[1].txt", "a*b", "-d", "b\\c"}},
                          {lzh, {"x[1].txt", "a*b", "-d"}}};
    for (const Case& c : cases) {
        ArchiveListing listing(c.archive);
        ASSERT_EQ(listing.count(), c.archive == lzh ? 6 : 7) << c.archive;
        std::string temp = listing.tempDir();
        for (const char* name : c.asked) {
            listing.extract(std::string("/") + name, false);
            EXPECT_TRUE(exists_no_follow(temp + "/" + name)) << c.archive << ": " << name;
        }
        // These were never asked for, so finding one means that a requested name was expanded as a
        // pattern.
        for (const char* other : {"x1.txt", "aqb", "bc"})
            EXPECT_FALSE(exists_no_follow(temp + "/" + other)) << c.archive << ": " << other;
        // Existence alone would not show which member was written; the content "bracket" rules out
        // the data of x1.txt under this name.
        EXPECT_EQ(read_file(temp + "/x[1].txt"), "bracket");
    }
}

// Names made on Linux are UTF-8; inside they are code page 932, and the
// extracted copy is found under the converted name.
TEST_F(ArchiveListingTest, JapaneseMemberNamesShowAndExtract) {
    std::string src = scratch.at("jp");
    mkdir(src.c_str(), 0755);
    mkdir((src + "/日本").c_str(), 0755);
    write_file(src + "/日本/語.txt", "nihongo");
    ASSERT_EQ(run_in(src, {"zip", "-qr", scratch.at("zip-made.zip"), "日本"}), 0);
    // 0x800 is bit 11 of the ZIP flags, which declares the name to be UTF-8. The same tree is thus
    // read from a zip made by the tool, a zip with the flag set for certain, and a tar.
    file("flagged.zip", archivetests::zip_archive({{"日本/語.txt", "nihongo"}}, kWhen, 0x800));
    ASSERT_EQ(run_in(src, {"tar", "-cf", scratch.at("jp.tar"), "日本"}), 0);
    for (const char* name : {"zip-made.zip", "flagged.zip", "jp.tar"}) {
        ArchiveListing listing(scratch.at(name));
        EXPECT_EQ(entry_names(listing, ""), (std::vector<std::string>{testsupport::cp932("日本/")})) << name;
        // Names handed to the listing are in code page 932, the same form in which entriesIn
        // returns them.
        std::string inner = testsupport::cp932("/日本/語.txt");
        EXPECT_EQ(entry_names(listing, testsupport::cp932("/日本")),
                  (std::vector<std::string>{testsupport::cp932("語.txt")}))
            << name;
        listing.extract(inner, false);
        // Directory and member name are joined in code page 932 and converted to UTF-8 together,
        // since the file on disk has the UTF-8 name.
        EXPECT_EQ(read_file(util::to_external(listing.tempDir() + inner)), "nihongo") << name;
    }
}

// Archives from elsewhere: names without a UTF-8 flag are read in the code
// page the init file names; they show converted and are extracted under
// their names in the system encoding (characters code page 932 lacks, as
// escapes of their UTF-8 form).
TEST_F(ArchiveListingTest, ArchivesFromElsewhereAreReadInTheirCodePage) {
    enum class Format { DosZip, Lzh0, Lzh2 };
    struct Case {
        const char* code_page;
        Format format;
        // The raw name bytes as they stand in the archive, in the code page of the case.
        std::string stored;
        const char* name;  // UTF-8
    };
    // In code page 437 the byte 81 is ü and E1 is ß. The first literal is split after \xE1 because
    // a hex escape takes every hex digit that follows, and the "e" of "e.txt" would be swallowed.
    const Case cases[] = {
        {"CP437", Format::DosZip, "Gr\x81\xE1" "e.txt", "Grüße.txt"},
        {"CP437", Format::Lzh2, "\x9A\xE0.txt", "Üα.txt"},
        {"CP1252", Format::DosZip, "caf\xE9 \x80.txt", "café €.txt"},
        {"GBK", Format::Lzh0, "\xD6\xD0\xCE\xC4\xBA\xBA.txt", "中文汉.txt"},
    };
    for (const Case& c : cases) {
        // The data of the member is its own UTF-8 name, so the last check of the loop proves with
        // one comparison that the right content lies under the right name.
        std::vector<Member> members = {{c.stored, c.name}};
        // The flags are 0, so the ZIP says nothing of UTF-8 and the code page given to the listing
        // has to decide.
        std::string bytes = c.format == Format::DosZip
                                ? archivetests::zip_archive(members, kWhen, 0, "", archivetests::ZipHost::Fat)
                                : archivetests::lzh_archive(members, c.format == Format::Lzh0 ? 0 : 2, kWhen, 'M');
        std::string archive = file(std::string(c.code_page) + (c.format == Format::DosZip ? ".zip" : ".lzh"), bytes);
        ArchiveListing listing(archive, c.code_page);
        // Code page 932 has no ü, so for such names this is the escaped form. The listing must
        // show the same text, and extract must take it back to the real name.
        std::string shown = testsupport::cp932(c.name);
        EXPECT_EQ(entry_names(listing, ""), (std::vector<std::string>{shown})) << c.name;
        listing.extract("/" + shown, false);
        EXPECT_EQ(read_file(listing.tempDir() + "/" + c.name), c.name) << c.name;
    }
}

// The code page reaches bsdtar inside an option text and must be one iconv
// knows; anything else is refused with a message and code page 932 read.
TEST_F(ArchiveListingTest, OnlyKnownPlainCodePagesAreUsed) {
    // An empty setting means the default, and a known name is returned as spelled, with "gbk"
    // staying in lower case.
    EXPECT_EQ(panels::archive_code_page(""), "CP932");
    EXPECT_EQ(panels::archive_code_page("CP437"), "CP437");
    EXPECT_EQ(panels::archive_code_page("gbk"), "gbk");
    // The comma would begin a further option in the text given to bsdtar, and "//TRANSLIT" is a
    // suffix some iconv versions accept although it is no part of a plain code page name.
    for (const char* odd : {"NO-SUCH-PAGE", "CP932,compat-2x=1", "CP932//TRANSLIT"}) {
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(panels::archive_code_page(odd), "CP932") << odd;
        // The whole captured text is compared, so a second message or a missing line end would
        // fail too.
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  std::string("archive-name-code-page: unknown code page \"") + odd + "\"; CP932 is used\n");
    }
}

// An encrypted ZIP member is listed; extracting it would need a password
// that nobody can type, so it is never extracted (and nothing waits).
TEST_F(ArchiveListingTest, EncryptedZipMembersAreListedButNeverExtracted) {
    std::string src = scratch.at("enc");
    mkdir(src.c_str(), 0755);
    write_file(src + "/secret.txt", "secret");
    write_file(src + "/plain.txt", "plain");
    // Two runs on the same archive: the first stores secret.txt encrypted, the second adds
    // plain.txt without a password, so both kinds lie side by side.
    ASSERT_EQ(run_in(src, {"zip", "-q", "-P", "password", scratch.at("enc.zip"), "secret.txt"}), 0);
    ASSERT_EQ(run_in(src, {"zip", "-q", scratch.at("enc.zip"), "plain.txt"}), 0);
    ArchiveListing listing(scratch.at("enc.zip"));
    // secret.txt was stored first but is expected second: entries come sorted by name, not in
    // archive order.
    EXPECT_EQ(entry_names(listing, ""), (std::vector<std::string>{"plain.txt", "secret.txt"}));
    // The encrypted member is asked for first, so the check on plain.txt also shows that the
    // listing still works after the refusal.
    listing.extract("/secret.txt", false);
    listing.extract("/plain.txt", false);
    EXPECT_FALSE(exists_no_follow(listing.tempDir() + "/secret.txt"));
    EXPECT_EQ(read_file(listing.tempDir() + "/plain.txt"), "plain");
}

// Absolute and ".." members are never listed, and extracting everything
// listed writes nothing outside the temporary directory.
TEST_F(ArchiveListingTest, TraversalMembersAreNeitherListedNorExtracted) {
    std::string zip = file("trap.zip", archivetests::zip_archive({{"../evil", "e"},
                                                                  {"/tmp/wex-absolute-evil", "a"},
                                                                  {"ok/../../evil2", "e"},
                                                                  {"good.txt", "g"}},
                                                                 kWhen));
    std::string src = scratch.at("t");
    mkdir(src.c_str(), 0755);
    write_file(src + "/evil", "e");
    write_file(src + "/good.txt", "g");
    // -P keeps tar from stripping the leading "../", and the transform renames evil while it is
    // stored. Commas delimit the expression because the replacement holds a slash. The bsdtar call
    // below does the same with -s.
    ASSERT_EQ(run_in(src, {"tar", "-cPf", scratch.at("trap.tar"), "--transform=s,^evil$,../evil,", "evil",
                           "good.txt"}),
              0);
    ASSERT_EQ(run_in(src, {"bsdtar", "-cf", scratch.at("trap.tar.zst"), "--zstd", "-P", "-s", ",^evil$,../evil,",
                           "evil", "good.txt"}),
              0);
    // Backslashes separate directories in LHA names, so "..\evil" has to be recognised as ../evil.
    std::string lzh = file("trap.lzh", archivetests::lzh_archive({{"..\\evil", "e"},
                                                                  {"/tmp/wex-absolute-evil", "a"},
                                                                  {"ok\\..\\..\\evil2", "e"},
                                                                  {"good.txt", "g"}},
                                                                 0, kWhen));
    for (const std::string& archive : {zip, scratch.at("trap.tar"), scratch.at("trap.tar.zst"), lzh}) {
        ArchiveListing listing(archive);
        // The zip and LHA archives hold four members and the tar ones two, yet in each only
        // good.txt may count.
        ASSERT_EQ(listing.count(), 1) << archive;
        EXPECT_EQ(listing.member(0).entry.getName(), "good.txt");
        std::string temp = listing.tempDir();
        // The refused names are requested although they are not listed, so extract itself has to
        // turn them down and not rely on the listing's users.
        for (const char* inner : {"/../evil", "/ok/../../evil2", "/good.txt"}) listing.extract(inner, false);
        listing.extract("/..", true);
        EXPECT_TRUE(exists_no_follow(temp + "/good.txt"));
        // This path is a neighbour of the temporary directory, where ../evil would land if it were
        // taken literally.
        EXPECT_FALSE(exists_no_follow(temp + "/../evil")) << archive;
        EXPECT_FALSE(exists_no_follow("/tmp/wex-absolute-evil"));
    }
}

// Leaving removes everything extracted: read-only files, a read-only
// directory, links. A link to a directory outside is removed itself and
// what it points to stays.
TEST_F(ArchiveListingTest, RemovalTakesEverythingAndFollowsNoLink) {
    testsupport::FixtureTree tree;
    ASSERT_TRUE(tree.ok()) << tree.error();
    using F = testsupport::FixtureTree;
    std::string src = tree.root();
    mkdir((src + "/ro-dir").c_str(), 0755);
    write_file(src + "/ro-dir/inside.txt", "x");
    // Only after inside.txt is written, since an ordinary user can create nothing in a directory
    // without write permission.
    chmod((src + "/ro-dir").c_str(), 0555);
    std::vector<std::string> names = {F::kReadOnly, F::kLinkOutside, F::kDangling, F::kSpaces, F::kJapanese,
                                      F::kEmptyDir, "ro-dir", "sub/inner"};
    std::vector<std::string> tar = {"tar", "-cf", scratch.at("tree.tar")};
    // The y makes zip store links as links instead of the files they point to; tar does so by
    // itself.
    std::vector<std::string> zip = {"zip", "-qry", scratch.at("tree.zip")};
    tar.insert(tar.end(), names.begin(), names.end());
    zip.insert(zip.end(), names.begin(), names.end());
    ASSERT_EQ(run_in(src, tar), 0);
    ASSERT_EQ(run_in(src, zip), 0);
    // Writable again after archiving, as otherwise an ordinary user could not delete inside.txt
    // from it.
    chmod((src + "/ro-dir").c_str(), 0755);

    for (const char* archive : {"tree.tar", "tree.zip"}) {
        // Declared outside the inner block so that the path is still known after the listing has
        // been destroyed.
        std::string temp;
        {
            ArchiveListing listing(scratch.at(archive));
            temp = util::to_external(listing.tempDir());
            for (const auto& entry : listing.entriesIn(""))
                listing.extract("/" + entry->getName(), entry->isDirectory());
            // These make sure that the link and the read-only directory really were extracted;
            // otherwise their absence later would prove nothing.
            ASSERT_TRUE(exists_no_follow(temp + "/" + F::kLinkOutside)) << archive;
            ASSERT_TRUE(exists_no_follow(temp + "/ro-dir/inside.txt")) << archive;
            EXPECT_EQ(read_file(temp + "/sub/inner/deep.txt"), read_file(tree.path("sub/inner/deep.txt")));
            ASSERT_TRUE(listing.enter("/ro-dir"));  // the process stands inside the tree
        }
        // The end of the block destroyed the listing, which must remove the whole tree, even
        // though the process was standing in it, and leave the process in "/".
        EXPECT_FALSE(exists_no_follow(temp)) << archive;
        EXPECT_EQ(archivetests::current_directory(), "/");
        // The file behind the extracted link must survive: removal deletes the link, not what it
        // leads to.
        EXPECT_TRUE(exists_no_follow(tree.outside() + "/" + F::kOutsideFile)) << archive;
    }
}

// A member below a link in the archive would be written through the link:
// the archivers say which members are links, so such members are not
// listed; and extraction refuses to pass a link that an earlier extraction
// made.
TEST_F(ArchiveListingTest, NothingIsWrittenThroughALinkFromTheArchive) {
    std::string outside = scratch.at("outside");
    mkdir(outside.c_str(), 0755);
    std::string a = scratch.at("a"), b = scratch.at("b");
    mkdir(a.c_str(), 0755);
    mkdir(b.c_str(), 0755);
    // In a, lnk is a link to the outside directory; in b it is a real directory with a file in it.
    // Archiving both under one name yields first a link and then a member below it.
    mkdir((b + "/lnk").c_str(), 0755);
    ASSERT_EQ(symlink(outside.c_str(), (a + "/lnk").c_str()), 0);
    write_file(b + "/lnk/evil", "evil");
    ASSERT_EQ(run_in(a, {"tar", "-cf", scratch.at("l.tar"), "lnk"}), 0);
    // -r appends to the existing tar, so the link comes before lnk/evil. Extracted in that order
    // without checks, the data would end up in outside/evil.
    ASSERT_EQ(run_in(b, {"tar", "-rf", scratch.at("l.tar"), "lnk/evil"}), 0);
    ASSERT_EQ(run_in(a, {"zip", "-qy", scratch.at("l.zip"), "lnk"}), 0);
    ASSERT_EQ(run_in(b, {"zip", "-q", scratch.at("l.zip"), "lnk/evil"}), 0);

    ArchiveListing tar(scratch.at("l.tar"));
    // The link shows as a plain entry, without the slash of a directory, and nothing below it is
    // listed.
    EXPECT_EQ(entry_names(tar, ""), (std::vector<std::string>{"lnk"}));
    // The order matters: this puts the link on disk, and the next two calls then try to get past
    // it, once by member and once as a directory.
    tar.extract("/lnk", false);
    tar.extract("/lnk/evil", false);
    tar.extract("/lnk", true);

    ArchiveListing zip(scratch.at("l.zip"));
    EXPECT_EQ(entry_names(zip, ""), (std::vector<std::string>{"lnk"}));
    zip.extract("/lnk", false);
    // Asked after the link exists on disk, so the answer must take the extracted files into
    // account and not just the text of the path.
    EXPECT_FALSE(zip.staysInside("/lnk/evil", false));
    zip.extract("/lnk/evil", false);
    zip.extract("/lnk", true);
    EXPECT_FALSE(zip.enter("/lnk"));
    // One check serves both archives, because their links point to the same outside directory.
    EXPECT_FALSE(exists_no_follow(outside + "/evil"));
}

// Archives that cannot be listed give an empty listing, never a crash or a
// hang: junk, a missing file, an unknown type, a missing archiver. A ZIP
// comment that looks like a separator changes nothing.
TEST_F(ArchiveListingTest, UnlistableArchivesAreEmpty) {
    std::string junk = file("junk.zip", std::string(5000, '\x7f'));
    std::string lzh_junk = file("junk.lzh", "-rw-r--r-- garbage\n----\n");
    // Only the first four bytes of a RAR signature, with no archive behind them.
    std::string other = file("x.rar", "Rar!");
    for (const std::string& path : {junk, lzh_junk, other, scratch.at("missing.tar")}) {
        ArchiveListing listing(path);
        EXPECT_EQ(listing.count(), 0) << path;
        EXPECT_TRUE(listing.entriesIn("").empty());
        // Extraction from an empty listing must simply return.
        listing.extract("/x", false);
    }
    // The comment holds lines of dashes such as archivers print around their tables; the one real
    // member must still be counted once.
    std::string commented =
        file("c.zip", archivetests::zip_archive({{"a.txt", "a"}}, kWhen, 0, "-------- hello\n --- x\n"));
    EXPECT_EQ(ArchiveListing(commented).count(), 1);

    // Copied into a string, because setenv may invalidate the pointer that getenv returned.
    std::string path = std::getenv("PATH");
    setenv("PATH", scratch.at("no-programs-here").c_str(), 1);
    // The same archive listed one member just before, so an empty result here comes from the
    // missing archiver alone. PATH is put back before the checks, so a failing one cannot leave it
    // changed.
    ArchiveListing no_archiver(commented);
    setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(no_archiver.count(), 0);
    // The temporary directory is made even when nothing could be listed.
    EXPECT_FALSE(no_archiver.tempDir().empty());
}

TEST_F(ArchiveListingTest, TemporaryDirectoryIsPrivateAndNamed) {
    const char* saved = std::getenv("TMPDIR");
    // The value is copied before TMPDIR is changed, while the pointer itself still tells unset
    // from empty when it is restored at the end.
    std::string saved_value = saved ? saved : "";
    struct Case {
        const char* tmpdir;  // nullptr: unset
        std::string parent;
    };
    // Unset, empty, relative and nonexistent values all fall back to /tmp.
    const Case cases[] = {
        {nullptr, "/tmp/"},
        {"", "/tmp/"},
        {"relative/dir", "/tmp/"},
        {"/nonexistent-wex-tmpdir", "/tmp/"},
    };
    std::string own = scratch.at("tmp");
    mkdir(own.c_str(), 0755);
    // The fatal assertions leave only this lambda, not the test, so the remaining cases still run
    // and TMPDIR is still restored.
    auto check = [](const std::string& made, const std::string& parent) {
        ASSERT_FALSE(made.empty());
        // The last ten characters are "#wex" and six more that vary. A path of 15 characters
        // therefore leaves the first five, "/tmp/", as the parent.
        EXPECT_EQ(made.substr(0, made.size() - 10), parent);
        EXPECT_EQ(made.substr(made.size() - 10, 4), "#wex");
        struct stat status {};
        // lstat does not follow links, so a link to a directory would fail the next check.
        ASSERT_EQ(lstat(made.c_str(), &status), 0);
        EXPECT_TRUE(S_ISDIR(status.st_mode));
        // The mask drops the file type bits and leaves the permissions, which must give the owner
        // everything and others nothing.
        EXPECT_EQ(status.st_mode & 0777, 0700u);
        rmdir(made.c_str());
    };
    for (const Case& c : cases) {
        if (c.tmpdir) setenv("TMPDIR", c.tmpdir, 1);
        else unsetenv("TMPDIR");
        check(panels::make_archive_temp_dir(), c.parent);
    }
    // Two trailing slashes must shrink to one, hence the expected parent own + "/".
    setenv("TMPDIR", (own + "//").c_str(), 1);
    check(panels::make_archive_temp_dir(), own + "/");
    if (saved) setenv("TMPDIR", saved_value.c_str(), 1);
    else unsetenv("TMPDIR");
}

}  // namespace
