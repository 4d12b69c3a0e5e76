// Extraction that could fill the disk or run for long: the listed sizes
// are weighed against the free space first, and Esc stops the archiver,
// taking away what it had written of the member.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "lisp/message.h"
#include "panels/archive_listing.h"
#include "screen/keyboard.h"
#include "tests/panels/archive_test_support.h"
#include "tests/support/lisp_fixture.h"
#include "util/dbcs.h"

namespace {

using archivetests::run_in;
using archivetests::Scratch;
using panels::ArchiveListing;
using testsupport::exists_no_follow;

// A file of zeros as a hole, which zip reads quickly and packs small.
bool make_zeros(const std::string& path, off_t size) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = fd >= 0 && ftruncate(fd, size) == 0;
    if (fd >= 0) close(fd);
    return ok;
}

// Runs work in a child process; what it answered, or "CHILD FAILED".
std::string in_child(const std::function<std::string()>& work) {
    int fds[2];
    if (pipe(fds) != 0) return "CHILD FAILED";
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        std::string out = work();
        _exit(write(fds[1], out.data(), out.size()) == static_cast<ssize_t>(out.size()) ? 0 : 1);
    }
    close(fds[1]);
    std::string out;
    char block[512];
    ssize_t n;
    while ((n = read(fds[0], block, sizeof block)) > 0) out.append(block, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? out : "CHILD FAILED";
}

class ArchiveExtraction : public ::testing::Test {
protected:
    void SetUp() override {
        util::nls_init();
        ASSERT_FALSE(scratch.path().empty());
        if (!archivetests::has_program("zip") || !archivetests::has_program("unzip"))
            GTEST_SKIP() << "zip and unzip are needed";  // make deps installs both
        lisp::set_message_target(&messages);
    }
    void TearDown() override { lisp::set_message_target(nullptr); }

    // big.zip holding big.bin, size bytes of zeros.
    std::string zip_of_zeros(off_t size) {
        std::string src = scratch.at("src");
        mkdir(src.c_str(), 0755);
        EXPECT_TRUE(make_zeros(src + "/big.bin", size));
        EXPECT_EQ(run_in(src, {"zip", "-q", "-1", scratch.at("big.zip"), "big.bin"}), 0);
        return scratch.at("big.zip");
    }

    archivetests::KeepCurrentDirectory keep;
    Scratch scratch;
    testsupport::CapturedMessages messages;
};

TEST_F(ArchiveExtraction, ALargerMemberThanTheFreeSpaceIsNotExtracted) {
    std::string zip = zip_of_zeros(3 << 20);
    std::string small = scratch.at("small");
    mkdir(small.c_str(), 0755);
    std::string got = in_child([&] {
        // A tmpfs of 1 MiB in the child's own mount namespace.
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", small.c_str(), "tmpfs", 0, "size=1m,mode=0777") != 0)
            return std::string("no mount");
        setenv("TMPDIR", small.c_str(), 1);
        ArchiveListing listing(zip);
        listing.extract("/big.bin", false);
        return std::string(exists_no_follow(listing.tempDir() + "/big.bin") ? "extracted\n" : "not extracted\n") +
               messages.take();
    });
    if (got == "no mount") GTEST_SKIP() << "no mount namespace can be made here";
    EXPECT_TRUE(got.starts_with("not extracted\ncannot extract big.bin: it needs 3072 KiB, and ")) << got;
    EXPECT_NE(got.find(" KiB are free in " + small + "/#wex"), std::string::npos) << got;
}

// Esc waits among the keys typed ahead.
class EscTyped : public screen::KeySource {
public:
    int next_key(bool) override { return given_++ == 0 ? screen::K_ESC : screen::kNoKey; }

private:
    int given_ = 0;
};

// 200 MiB take unzip about a second of processor time to inflate: far
// longer than the 50 ms after which the keys are first looked at.
TEST_F(ArchiveExtraction, EscStopsTheArchiverAndTheMemberGoes) {
    std::string zip = zip_of_zeros(off_t{200} << 20);
    setenv("TMPDIR", "/dev/shm", 1);
    EscTyped keys;
    screen::set_key_source(&keys);
    ArchiveListing listing(zip);
    ASSERT_EQ(listing.count(), 1);
    listing.extract("/big.bin", false);
    screen::set_key_source(nullptr);
    unsetenv("TMPDIR");
    EXPECT_EQ(messages.take(), "extraction of big.bin stopped\n");
    EXPECT_FALSE(exists_no_follow(listing.tempDir() + "/big.bin")) << "nothing of it is left";
}

// A fifo named like an archive is not opened for reading: the listing is
// empty at once instead of waiting for ever for a writer.
TEST_F(ArchiveExtraction, AFifoNamedLikeAnArchiveIsNotRead) {
    std::string fifo = scratch.at("x.zip");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    ArchiveListing listing(fifo);
    EXPECT_EQ(listing.count(), 0);
    listing.extract("/member", false);
}

}  // namespace
