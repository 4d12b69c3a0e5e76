/*
 * Builds directory trees with awkward entries, turns what is on disk into text that tests can
 * compare, and plays back scripted answers to the file operations' questions. A test takes a
 * scratch directory, fills it, runs an operation and compares descriptions from before and after.
 * Descriptions look at links themselves and do not follow them. Work that needs other rights or a
 * process of its own runs in a forked child, which sends its text back through a pipe. The second
 * file system is chosen once per process and then kept.
 */
#include "tests/fileops/fileops_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "fileops/failure.h"

extern char** environ;

namespace fileopstest {

// These are the entries build_fixture makes directly in src, so a change there has to be made here
// too.
const std::vector<std::string> kFixtureNames = {
    "file.txt", "hard-a", "hard-b", "link-to-file", "link-to-dir-in", "link-to-dir-out", "self",
    "dangling", "fifo",   "sparse.bin", "sub",      "locked",         "unreadable.txt",
};

namespace {

// Runs argv and waits; true when it exited with 0.
bool run_program(std::vector<std::string> argv) {
    // The pointers lead into argv, which is the function's own copy. It must not change until the
    // program has been started, and the list must end with a null pointer.
    std::vector<char*> pointers;
    for (std::string& arg : argv) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, pointers[0], nullptr, nullptr, pointers.data(), environ) != 0) return false;
    int status = 0;
    // A signal can interrupt the wait without the child having ended, so the wait is repeated.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Aborts on failure, since a half-built fixture would make later results meaningless. The chmod is
// needed because the umask takes bits away from the mode given to open.
void write_or_die(const std::string& path, const std::string& text, mode_t mode) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) std::abort();
    close(fd);
    chmod(path.c_str(), mode);
}

// The first time is the access time, the second the modification time. They lie an hour apart, so
// a swap would show, and the 500 nanoseconds show whether fractions of a second survive. A link
// gets the times itself, not its target.
void set_old_times(const std::string& path) {
    const timespec times[2] = {{978307200, 0}, {978307200 + 3600, 500}};  // 2001-01-01
    utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

// Four bytes go at offset 0 and four at 3 << 20, which is 3145728. The span between is never
// written, so it can remain a hole. The last call sets the final size.
void make_sparse(const std::string& path) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) std::abort();
    if (pwrite(fd, "head", 4, 0) != 4 || pwrite(fd, "tail", 4, 3 << 20) != 4 || ftruncate(fd, kSparseSize) != 0)
        std::abort();
    close(fd);
}

std::string kind_of(mode_t mode) {
    switch (mode & S_IFMT) {
    case S_IFREG: return "file";
    case S_IFDIR: return "dir";
    case S_IFLNK: return "link";
    case S_IFIFO: return "fifo";
    case S_IFSOCK: return "socket";
    case S_IFCHR: return "chr";
    case S_IFBLK: return "blk";
    }
    return "?";
}

// Small files by their bytes, large ones by size and a checksum.
std::string content_text(const std::string& path, off_t size) {
    // Not following links makes a link come back as "<unreadable>", and the non-blocking open
    // keeps a fifo without a writer from hanging the test.
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return "<unreadable>";
    std::string data;
    char block[65536];
    ssize_t n;
    while ((n = read(fd, block, sizeof block)) > 0) data.append(block, static_cast<std::size_t>(n));
    close(fd);
    // The size passed in decides, not the bytes read. A caller that wants the raw bytes whatever
    // their number passes 0, as contents does.
    if (size <= 64) return data;
    unsigned long hash = 1469598103934665603ul;
    for (unsigned char c : data) hash = (hash ^ c) * 1099511628211ul;
    char text[64];
    std::snprintf(text, sizeof text, "%zu bytes #%016lx", data.size(), hash);
    return text;
}

// Adds one line for each entry below root, with paths relative to it. A directory that cannot be
// opened keeps the line its parent gave it, and nothing is listed beneath.
void describe_below(const std::string& root, const std::string& relative, std::vector<std::string>& lines) {
    std::string here = relative.empty() ? root : root + "/" + relative;
    DIR* dir = opendir(here.c_str());
    if (!dir) return;
    // The names are gathered and the directory closed before going deeper, so nesting does not use
    // up file descriptors.
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    closedir(dir);
    for (const std::string& name : names) {
        std::string child = relative.empty() ? name : relative + "/" + name;
        lines.push_back(child + ": " + describe(root + "/" + child));
        struct stat status {};
        // With lstat a link to a directory is not entered. The fixture's "self" points to its own
        // directory and would otherwise lead round in circles.
        if (lstat((root + "/" + child).c_str(), &status) == 0 && S_ISDIR(status.st_mode))
            describe_below(root, child, lines);
    }
}

bool same_device(const std::string& a, const std::string& b) {
    struct stat x {}, y {};
    return stat(a.c_str(), &x) == 0 && stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev;
}

// A tmpfs in a mount namespace of this test process alone, where
// /dev/shm is no other file system.
std::string private_tmpfs(const std::string& base) {
    std::string point = base + "/other-fs";
    mkdir(point.c_str(), 0755);
    // The order matters: a namespace of its own first, then private propagation, so that the new
    // mount does not reach other processes. These steps need privileges; when one fails the empty
    // result tells the caller that there is no second file system.
    if (unshare(CLONE_NEWNS) != 0) return {};
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return {};
    if (mount("tmpfs", point.c_str(), "tmpfs", 0, "size=64m,mode=1777") != 0) return {};
    return point;
}

std::string read_all(int fd) {
    std::string out;
    char block[4096];
    ssize_t n;
    while ((n = read(fd, block, sizeof block)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) out.append(block, static_cast<std::size_t>(n));
    return out;
}

// Runs work in a forked child and returns its text. Whatever goes wrong, be it the pipe, the fork,
// dropping rights, a short write or a crash, gives "CHILD FAILED", which no test should expect as
// a proper result.
std::string in_child(const std::function<std::string()>& work, bool drop) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return "CHILD FAILED";
    pid_t pid = fork();
    if (pid < 0) return "CHILD FAILED";
    if (pid == 0) {
        close(pipe_fds[0]);
        // Groups go first and the user last, because after giving up the user id the process may
        // no longer change its groups.
        if (drop && (setgroups(0, nullptr) != 0 || setresgid(kNobody, kNobody, kNobody) != 0 ||
                     setresuid(kNobody, kNobody, kNobody) != 0))
            _exit(97);
        std::string out = work();
        ssize_t written = write(pipe_fds[1], out.data(), out.size());
        // Leaves with _exit so that the copy of the test program neither flushes the parent's
        // buffered output a second time nor runs its exit handlers.
        _exit(written == static_cast<ssize_t>(out.size()) ? 0 : 98);
    }
    // The parent must close its own writing end, or reading would never meet the end of the pipe.
    close(pipe_fds[1]);
    // Read before waiting: a child with more text than the pipe holds would block in write while
    // the parent waited for its end.
    std::string out = read_all(pipe_fds[0]);
    close(pipe_fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "CHILD FAILED";
    return out;
}

}  // namespace

// mkdtemp replaces the X's in place and makes the directory with mode 0700. It is opened to 0755
// so that a child running as another user can get in. On failure the path stays empty, and the
// destructor then does nothing.
ScratchDir::ScratchDir(const std::string& base) {
    std::string name = base + "/wex-fileops-XXXXXX";
    if (mkdtemp(name.data())) {
        path_ = name;
        chmod(path_.c_str(), 0755);
    }
}

ScratchDir::~ScratchDir() {
    if (path_.empty()) return;
    // Independent of the code under test, and at home in trees of any depth.
    run_program({"chmod", "-R", "u+rwx", "--", path_});
    // The chmod before this gives back access to directories such as the fixture's "locked" with
    // mode 0, which rm could not empty otherwise. Anything mounted inside is left alone.
    run_program({"rm", "-rf", "--one-file-system", "--", path_});
}

std::string build_scratch_base() {
    std::string base = std::string(WEX_BINARY_DIR) + "/test-fileops";
    mkdir(base.c_str(), 0755);
    chmod(base.c_str(), 0755);
    return base;
}

std::string other_file_system_base() {
    // The static runs the search once, so the process enters a new mount namespace at most once.
    // An empty answer is kept as well.
    static std::string base = [] {
        std::string build = build_scratch_base();
        if (!same_device("/dev/shm", build)) return std::string("/dev/shm");
        return private_tmpfs(build);
    }();
    return base;
}

// Fills src with the entries to work on, and outside with a file that a link in src leads to.
// Owner 0 means that only file.txt is given away; any other id gets the whole tree. Contents come
// first, then ownership, then the modes of 0, then the times.
void build_fixture(const std::string& root, uid_t owner) {
    std::string src = root + "/src";
    std::string out = root + "/outside";
    mkdir(src.c_str(), 0755);
    mkdir(out.c_str(), 0755);
    write_or_die(out + "/kept.txt", "kept\n", 0644);
    write_or_die(src + "/file.txt", "plain file\n", 0640);
    setxattr((src + "/file.txt").c_str(), "user.wex.attrib", "2", 1, 0);
    write_or_die(src + "/hard-a", "twin\n", 0644);
    link((src + "/hard-a").c_str(), (src + "/hard-b").c_str());
    symlink("file.txt", (src + "/link-to-file").c_str());
    symlink("sub", (src + "/link-to-dir-in").c_str());
    symlink(out.c_str(), (src + "/link-to-dir-out").c_str());
    symlink(".", (src + "/self").c_str());
    symlink("no-such-file", (src + "/dangling").c_str());
    mkfifo((src + "/fifo").c_str(), 0620);
    // Under a umask of 022 mkfifo would make 0600 out of 0620, so the mode is set again.
    chmod((src + "/fifo").c_str(), 0620);
    make_sparse(src + "/sparse.bin");
    mkdir((src + "/sub").c_str(), 0750);
    mkdir((src + "/sub/deeper").c_str(), 0755);
    write_or_die(src + "/sub/inner.txt", "inner\n", 0644);
    write_or_die(src + "/sub/deeper/more.txt", "more\n", 0600);
    mkdir((src + "/locked").c_str(), 0755);
    write_or_die(src + "/locked/hidden.txt", "hidden\n", 0644);
    write_or_die(src + "/unreadable.txt", "secret\n", 0600);
    if (owner != 0) run_program({"chown", "-hR", std::to_string(owner) + ":" + std::to_string(owner), "--", root});
    else chown((src + "/file.txt").c_str(), kNobody, kNobody);
    // Set after the contents are in place, because without root's rights nothing could be made
    // inside a directory of mode 0.
    chmod((src + "/unreadable.txt").c_str(), 0);
    chmod((src + "/locked").c_str(), 0);
    set_old_times(src + "/file.txt");
    set_old_times(src + "/sub/inner.txt");
    set_old_times(src + "/link-to-file");
    // Making an entry in a directory renews its modification time, so sub is dated once all its
    // entries exist.
    set_old_times(src + "/sub");
}

// Gives one line of kind, mode and contents, for instance "file 0640 plain file". A link shows
// where it points and no mode; fifos and directories show no contents.
std::string describe(const std::string& path) {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0) return "missing";
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(status.st_mode & 07777));
    std::string kind = kind_of(status.st_mode);
    if (S_ISLNK(status.st_mode)) return "link -> " + link_text(path);
    if (S_ISREG(status.st_mode)) return kind + " " + mode + " " + content_text(path, status.st_size);
    return kind + " " + mode;
}

// Sorted because readdir promises no order, so two equal trees give equal text. The root has no
// line of its own.
std::string describe_tree(const std::string& root) {
    std::vector<std::string> lines;
    describe_below(root, "", lines);
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    return out;
}

bool exists(const std::string& path) {
    struct stat status {};
    // A dangling link counts as existing, since the entry itself is looked at.
    return lstat(path.c_str(), &status) == 0;
}

std::string contents(const std::string& path) {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0) return "missing";
    return content_text(path, 0);
}

std::string link_text(const std::string& path) {
    char text[4096];
    ssize_t n = readlink(path.c_str(), text, sizeof text);
    // readlink adds no terminating zero, so the length it returns bounds the text.
    return n < 0 ? "<no link>" : std::string(text, static_cast<std::size_t>(n));
}

struct stat status_of(const std::string& path) {
    // Starts zeroed, so a missing path yields a link count of 0 and no leftover values.
    struct stat status {};
    lstat(path.c_str(), &status);
    return status;
}

// Answers in order and then repeats the last one: with Yes alone, a third question still gets Yes.
// An empty list means No.
fileops::Decision RecordingObserver::next_answer() {
    if (answers.empty()) return fileops::Decision::No;
    fileops::Decision answer = answers[std::min(given_, answers.size() - 1)];
    ++given_;
    return answer;
}

fileops::Decision RecordingObserver::overwrite(const std::string& source, const std::string& target) {
    questions.push_back("overwrite " + source + " " + target);
    return next_answer();
}

fileops::Decision RecordingObserver::delete_directory(const std::string& path) {
    questions.push_back("delete " + path);
    return next_answer();
}

void RecordingObserver::failed(const fileops::Failure& failure) {
    // The path goes in front of the cause, so sorting in failure_text orders the lines by path.
    failures.push_back(failure.path + ": " + fileops::failure_cause(failure));
}

std::string RecordingObserver::failure_text() const {
    // Sorted: directories list their names in an order of their own.
    std::vector<std::string> lines = failures;
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    return out;
}

// Writes done, skipped and failed in this order, so two skipped entries of a stopped run read "0 2
// 0 stopped".
std::string counts(const fileops::Summary& summary) {
    std::ostringstream out;
    out << summary.count(fileops::Outcome::Done) << " " << summary.count(fileops::Outcome::Skipped) << " "
        << summary.count(fileops::Outcome::Failed) << (summary.stopped ? " stopped" : "");
    return out.str();
}

// Changing the ids needs privileges; without them the child ends before work runs and the result
// is "CHILD FAILED".
std::string run_as_nobody(const std::function<std::string()>& work) { return in_child(work, true); }

std::string run_in_child(const std::function<std::string()>& work) { return in_child(work, false); }

}  // namespace fileopstest
