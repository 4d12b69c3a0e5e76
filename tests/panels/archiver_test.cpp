// The archivers of each type, their command lines, and running them as
// children: output read to its end, nothing left behind, no terminal, the
// archive on descriptor 3.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "panels/archiver.h"
#include "panels/archiver_process.h"
#include "tests/panels/archive_test_support.h"

namespace {

using panels::ArchiveType;

TEST(Archiver, TypeFromTheSuffixIgnoringCase) {
    struct Case {
        const char* path;
        ArchiveType type;
    };
    // The suffix has to match as a whole, dot included: "/a/zip" has no dot and ".zipx" runs on,
    // so both give None. Compression alone is not enough either: "x.tar.gz" is a tar, "x.gz" is
    // nothing.
    const Case cases[] = {
        {"/a/x.zip", ArchiveType::Zip},     {"/a/X.ZIP", ArchiveType::Zip},      {"/a/x.lzh", ArchiveType::Lha},
        {"/a/x.LHA", ArchiveType::Lha},     {"/a/x.tar", ArchiveType::Tar},      {"/a/x.tgz", ArchiveType::Tar},
        {"/a/x.tar.gz", ArchiveType::Tar},  {"/a/x.Tar.Bz2", ArchiveType::Tar},  {"/a/x.tar.xz", ArchiveType::Tar},
        {"/a/x.7z", ArchiveType::SevenZip}, {"/a/x.RAR", ArchiveType::Rar},      {"/a/x.iso", ArchiveType::Iso},
        {"/a/x.cpio", ArchiveType::Cpio},   {"/a/x.tar.zst", ArchiveType::ZstdTar}, {"/a/x.TZST", ArchiveType::ZstdTar},
        {"/a/x.tar.lz4", ArchiveType::Lz4Tar},
        {"/a/x.gz", ArchiveType::None},     {"/a/x.zipx", ArchiveType::None},    {"/a/zip", ArchiveType::None},
        {"/a/x.zst", ArchiveType::None},    {"/a/x.lz4", ArchiveType::None},     {"", ArchiveType::None},
    };
    for (const Case& c : cases) EXPECT_EQ(panels::archive_type(c.path), c.type) << c.path;
}

// ZIP goes to 7z, tar to GNU tar, everything else to bsdtar; GNU tar runs
// in the C locale, the others in C.UTF-8.
TEST(Archiver, EachTypeHasItsArchiverAndLocale) {
    using panels::Archiver;
    struct Case {
        ArchiveType type;
        Archiver archiver;
        const char* locale;
    };
    const Case cases[] = {
        {ArchiveType::Zip, Archiver::SevenZip, "C.UTF-8"}, {ArchiveType::Lha, Archiver::Bsdtar, "C.UTF-8"},
        {ArchiveType::Tar, Archiver::GnuTar, "C"},         {ArchiveType::SevenZip, Archiver::Bsdtar, "C.UTF-8"},
        {ArchiveType::Rar, Archiver::Bsdtar, "C.UTF-8"},   {ArchiveType::Iso, Archiver::Bsdtar, "C.UTF-8"},
        {ArchiveType::Cpio, Archiver::Bsdtar, "C.UTF-8"},  {ArchiveType::ZstdTar, Archiver::Bsdtar, "C.UTF-8"},
        {ArchiveType::Lz4Tar, Archiver::Bsdtar, "C.UTF-8"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(panels::archiver_of(c.type), c.archiver) << static_cast<int>(c.type);
        // Compares the text of the two C strings, since equal locale names need not share a
        // pointer.
        EXPECT_STREQ(panels::archiver_locale(c.type), c.locale) << static_cast<int>(c.type);
    }
    EXPECT_EQ(panels::archiver_of(ArchiveType::None), Archiver::None);
}

TEST(Archiver, BsdtarPatternsMatchOnlyTheName) {
    struct Case {
        const char* name;
        const char* pattern;
    };
    // The doubled backslashes are C++ escapes: the pattern for "x[1].txt" is really x\[1\].txt. A
    // backslash in a name is escaped too, or it would quote the character after it.
    const Case cases[] = {
        {"lib/a.c", "lib/a.c"},
        {"x[1].txt", "x\\[1\\].txt"},
        {"a*b?c", "a\\*b\\?c"},
        {"back\\slash", "back\\\\slash"},
        {"-x", "-x"},  // "--" ends the options before the names
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(panels::bsdtar_literal(c.name), c.pattern) << c.name;
}

// A code page name reaches bsdtar inside an --options text, where ',' and
// '=' would start another option.
TEST(Archiver, OnlyPlainCodePageNamesAreHandedOn) {
    for (const char* plain : {"CP932", "cp437", "ISO-8859-1", "GB_2312.1980", "windows-1252"})
        EXPECT_TRUE(panels::plain_code_page_name(plain)) << plain;
    // Each entry breaks one rule: a ',' or '=' that would add an option, a ':' as in
    // "rar:hdrcharset", a space, a slash, a trailing newline, or nothing at all. The last one has
    // only plain letters, so its length alone rules it out.
    for (const char* odd : {"", "CP932,compat-2x=1", "UTF-8=x", "a b", "ISO_8859-1:1987", "x/y", "CP932\n",
                            "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"})
        EXPECT_FALSE(panels::plain_code_page_name(odd)) << odd;
}

TEST(Archiver, CommandLines) {
    using Command = std::vector<std::string>;
    EXPECT_EQ(panels::list_command(ArchiveType::Zip), (Command{"7z", "l", "-slt", "-ba", "-tzip", "/dev/fd/3"}));
    // With no code page given, LHA names are read as CP932; the next check shows that a given one
    // replaces it.
    EXPECT_EQ(panels::list_command(ArchiveType::Lha),
              (Command{"bsdtar", "--options", "hdrcharset=CP932", "-tvf", "/dev/fd/3"}));
    EXPECT_EQ(panels::list_command(ArchiveType::Lha, "CP437"),
              (Command{"bsdtar", "--options", "hdrcharset=CP437", "-tvf", "/dev/fd/3"}));
    EXPECT_EQ(panels::list_command(ArchiveType::Rar, "GBK"),
              (Command{"bsdtar", "--options", "rar:hdrcharset=GBK", "-tvf", "/dev/fd/3"}));
    EXPECT_EQ(panels::list_command(ArchiveType::Iso, "GBK"), (Command{"bsdtar", "-tvf", "/dev/fd/3"}))
        << "names of the other formats say their own encoding";
    // With escape quoting a newline inside a name is printed as \n, so a member cannot spread over
    // two lines of the listing.
    EXPECT_EQ(panels::list_command(ArchiveType::Tar), (Command{"tar", "--quoting-style=escape", "-tvf", "/dev/fd/3"}));
    EXPECT_TRUE(panels::list_command(ArchiveType::None).empty());

    // One name looks like an option and the other like a pattern. Each command has to take both
    // literally: "--" covers the first, while the second needs -spd for 7z, --no-wildcards for tar
    // and a backslash for bsdtar.
    std::vector<std::string> names = {"-x", "a*"};
    auto zip = panels::extract_commands(ArchiveType::Zip, "/t/#wex1", names);
    ASSERT_EQ(zip.size(), 1u);
    // The directory is joined to -o in a single argument, and -y with -aoa keeps 7z from asking
    // questions that nobody could answer.
    EXPECT_EQ(zip[0], (Command{"7z", "x", "-y", "-aoa", "-spd", "-tzip", "-o/t/#wex1", "/dev/fd/3", "--", "-x", "a*"}));
    auto lha = panels::extract_commands(ArchiveType::Lha, "/t/#wex1", names, "CP437");
    ASSERT_EQ(lha.size(), 1u);
    EXPECT_EQ(lha[0], (Command{"bsdtar", "-x", "-f", "/dev/fd/3", "-C", "/t/#wex1", "--no-same-owner", "--no-acls",
                               "--no-xattrs", "--no-fflags", "--options", "hdrcharset=CP437", "--", "-x", "a\\*"}));
    auto cpio = panels::extract_commands(ArchiveType::Cpio, "/t/#wex1", names);
    ASSERT_EQ(cpio.size(), 1u);
    EXPECT_EQ(cpio[0], (Command{"bsdtar", "-x", "-f", "/dev/fd/3", "-C", "/t/#wex1", "--no-same-owner", "--no-acls",
                                "--no-xattrs", "--no-fflags", "--", "-x", "a\\*"}));
    auto tar = panels::extract_commands(ArchiveType::Tar, "/t/#wex1", names);
    ASSERT_EQ(tar.size(), 1u);
    // Without --no-recursion, naming a directory would also bring out everything below it,
    // including members that were not asked for.
    EXPECT_EQ(tar[0], (Command{"tar", "-xf", "/dev/fd/3", "-C", "/t/#wex1", "--no-same-owner", "--no-wildcards",
                               "--no-recursion", "--", "-x", "a*"}));
    EXPECT_TRUE(panels::extract_commands(ArchiveType::None, "/t", names).empty());
    // No names must mean no command, because an archiver started without names extracts the whole
    // archive.
    EXPECT_TRUE(panels::extract_commands(ArchiveType::Zip, "/t", {}).empty());
}

// Many members are spread over commands that each stay far below the
// kernel's argument limit, every member exactly once, in order.
TEST(Archiver, LongMemberListsAreSpread) {
    std::vector<std::string> names;
    // Each name takes 53 to 56 bytes with its terminator, about 167,000 in all, which is more than
    // the 131,072 allowed per command. Even without the long name below, one command could not
    // hold them.
    for (int i = 0; i < 3000; ++i) names.push_back("dir/member-" + std::to_string(i) + std::string(40, 'x'));
    names.push_back(std::string(200000, 'y'));  // longer than a command's share: alone
    auto commands = panels::extract_commands(ArchiveType::Tar, "/t", names);
    ASSERT_GT(commands.size(), 1u);
    std::vector<std::string> seen;
    for (const auto& command : commands) {
        std::size_t bytes = 0;
        // The tar command has nine fixed arguments, from "tar" at 0 to "--" at 8, so the names
        // start at index 9. A change to the fixed options has to move this number and the 10
        // below.
        for (std::size_t i = 9; i < command.size(); ++i) {
            seen.push_back(command[i]);
            // The extra byte is the terminating zero that each argument carries.
            bytes += command[i].size() + 1;
        }
        // Ten arguments means exactly one name, the only case where a command may exceed its
        // share.
        EXPECT_TRUE(bytes <= 128 * 1024 || command.size() == 10);
    }
    EXPECT_EQ(seen, names);
}

// No child is left behind: nothing remains to be collected.
void expect_no_children() {
    // Cleared first, so that ECHILD can only come from the call below.
    errno = 0;
    // Only -1 with ECHILD means there are no children. A child still running would give 0, and one
    // that ended uncollected would give its process id. WNOHANG keeps the check from blocking on
    // the former.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST(ArchiverProcess, OutputIsReadWholeAndTheChildCollected) {
    // Far more than a pipe holds: the child would block if it were not read.
    auto run = panels::run_archiver({"sh", "-c", "head -c 3000000 /dev/zero | tr '\\0' x"}, -1, true);
    EXPECT_TRUE(run.started);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output.size(), 3000000u);
    EXPECT_FALSE(run.cut);
    // A line per write, as bsdtar writes its listing: the short reads are
    // gathered, and nothing is lost.
    auto lines = panels::run_archiver({"sh", "-c", "i=0; while [ $i -lt 3000 ]; do echo line $i; i=$((i+1)); done"},
                                      -1, true);
    EXPECT_EQ(lines.status, 0);
    // Counting the newlines finds lost or doubled lines anywhere in the text; the two checks after
    // it pin down the beginning and the end.
    EXPECT_EQ(std::count(lines.output.begin(), lines.output.end(), '\n'), 3000);
    EXPECT_TRUE(lines.output.starts_with("line 0\nline 1\n"));
    EXPECT_TRUE(lines.output.ends_with("line 2998\nline 2999\n"));
    expect_no_children();
}

TEST(ArchiverProcess, EndlessOutputIsCutAndTheChildKilled) {
    auto start = std::chrono::steady_clock::now();
    // The last argument is the output limit in bytes. As "yes" never ends by itself, the call can
    // only return by stopping the child.
    auto run = panels::run_archiver({"yes"}, -1, true, "C", 100000);
    EXPECT_TRUE(run.started);
    EXPECT_TRUE(run.cut);
    EXPECT_EQ(run.output.size(), 100000u);
    // Death by a signal is reported as 128 plus its number, as shells do: 137 for SIGKILL.
    EXPECT_EQ(run.status, 128 + 9);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    expect_no_children();
}

TEST(ArchiverProcess, MissingOrCrashingArchiver) {
    auto missing = panels::run_archiver({"wex-no-such-archiver"}, -1, true);
    EXPECT_FALSE(missing.started);
    EXPECT_TRUE(missing.output.empty());
    auto crash = panels::run_archiver({"sh", "-c", "echo partial; kill -SEGV $$"}, -1, true);
    EXPECT_TRUE(crash.started);
    // Output written before the crash is still handed back, so a caller has to look at the status
    // to tell a partial result from a whole one.
    EXPECT_EQ(crash.output, "partial\n");
    EXPECT_EQ(crash.status, 128 + 11);
    // An empty command has no program to run and counts as not started, like a missing one.
    EXPECT_FALSE(panels::run_archiver({}, -1, true).started);
    expect_no_children();
}

// The archive on descriptor 3, input from /dev/null (a child reading it
// ends at once), no controlling terminal, LC_ALL as asked (C unless told)
// and no option variables.
TEST(ArchiverProcess, TheChildsWorld) {
    archivetests::Scratch scratch;
    ASSERT_TRUE(testsupport::write_file(scratch.at("arc"), "archive bytes"));
    // O_CLOEXEC closes this descriptor when the child executes its program, so the archive reaches
    // it only through the copy on descriptor 3.
    int fd = open(scratch.at("arc").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    auto three = panels::run_archiver({"cat", "/dev/fd/3"}, fd, true);
    EXPECT_EQ(three.output, "archive bytes");
    close(fd);
    auto input = panels::run_archiver({"cat"}, -1, true);
    EXPECT_EQ(input.status, 0);
    EXPECT_EQ(input.output, "");
    // Opening /dev/tty fails in a process without a controlling terminal, so the echo after it is
    // never reached.
    auto tty = panels::run_archiver({"sh", "-c", "exec 9</dev/tty && echo has-a-terminal"}, -1, true);
    EXPECT_EQ(tty.output, "");

    const char* locale = std::getenv("LC_ALL");
    // Copied because the setenv calls below may invalidate the pointer from getenv. Afterwards the
    // pointer only tells whether the variable was set at all.
    std::string saved_locale = locale ? locale : "";
    setenv("UNZIP", "-x", 1);
    setenv("TAR_OPTIONS", "--wildcards", 1);
    setenv("TAR_READER_OPTIONS", "hdrcharset=UTF-8", 1);
    // Deliberately not the expected value: the child must print C, which can then only come from
    // the default of run_archiver. POSIX does the same for the second run.
    setenv("LC_ALL", "C.UTF-8", 1);
    // The form ${NAME-none} gives "none" only for an unset variable, so one that was merely
    // emptied would show up as a gap.
    const char* show = "echo \"${UNZIP-none} ${TAR_OPTIONS-none} ${TAR_READER_OPTIONS-none} $LC_ALL\"";
    auto env = panels::run_archiver({"sh", "-c", show}, -1, true);
    setenv("LC_ALL", "POSIX", 1);
    auto utf8 = panels::run_archiver({"sh", "-c", show}, -1, true, "C.UTF-8");
    // The environment belongs to the whole process, so it is put back before later tests start
    // children of their own.
    unsetenv("UNZIP");
    unsetenv("TAR_OPTIONS");
    unsetenv("TAR_READER_OPTIONS");
    if (locale) setenv("LC_ALL", saved_locale.c_str(), 1);
    else unsetenv("LC_ALL");
    EXPECT_EQ(env.output, "none none none C\n");
    EXPECT_EQ(utf8.output, "none none none C.UTF-8\n");
}

}  // namespace
