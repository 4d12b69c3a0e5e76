/*
 * Points descriptors 1 and 2 at a temporary file and later reads that file back as the captured
 * text. start saves the old descriptors and links the object into a chain through outer_ with
 * innermost_ at its head; finish or the destructor undoes both. Captures must therefore end in the
 * reverse order of their start. suspend_all and resume_all switch the descriptors but leave the
 * chain and the saved copies alone.
 */
#include "builtins/output_capture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace builtins {

OutputCapture* OutputCapture::innermost_ = nullptr;

namespace {

// fd moved above the standard descriptors (one of them may have been
// closed, and the file must not take its place).
int above_standard(int fd) {
    if (fd < 0 || fd > 2) return fd;
    int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    // close may change errno, and the caller needs the one from fcntl.
    int error = errno;
    close(fd);
    errno = error;
    return moved;
}

// An unnamed file in $TMPDIR (else /tmp); -1 with errno set.
int open_unnamed_file() {
    const char* tmp = std::getenv("TMPDIR");
    std::string directory = tmp && *tmp ? tmp : "/tmp";
    int fd = open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return above_standard(fd);
    // Not every file system supports O_TMPFILE; here a named file is made and unlinked at once,
    // living on through its descriptor.
    std::string name = directory + "/wex-capture-XXXXXX";
    fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) unlink(name.c_str());
    return above_standard(fd);
}

// A close-on-exec copy of fd, or -1 when fd is not open.
int save_descriptor(int fd, int& error) {
    int copy = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    // EBADF only means fd was closed beforehand; the -1 makes put_back close it again.
    if (copy < 0 && errno != EBADF) error = errno;
    return copy;
}

void put_back(int saved, int fd) {
    if (saved >= 0) dup2(saved, fd);
    else close(fd);
}

bool read_all(int fd, std::string& text, int& error) {
    text.clear();
    char block[65536];
    for (off_t offset = 0;;) {
        // The writers share the file's offset, which stands at the end by now, so reading goes by
        // explicit offsets from 0.
        ssize_t n = pread(fd, block, sizeof block, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = errno;
            return false;
        }
        if (n == 0) return true;
        text.append(block, static_cast<std::size_t>(n));
        offset += n;
    }
}

}  // namespace

bool OutputCapture::start(int& error) {
    error = 0;
    // Text still buffered belongs to the old destination and must leave before the switch.
    std::fflush(stdout);
    std::fflush(stderr);
    file_ = open_unnamed_file();
    if (file_ < 0) {
        error = errno;
        return false;
    }
    saved_output_ = save_descriptor(1, error);
    saved_error_ = save_descriptor(2, error);
    if (error == 0 && (dup2(file_, 1) < 0 || dup2(file_, 2) < 0)) error = errno;
    if (error != 0) {
        put_back(saved_output_, 1);
        put_back(saved_error_, 2);
        for (int fd : {file_, saved_output_, saved_error_})
            if (fd >= 0) close(fd);
        file_ = saved_output_ = saved_error_ = -1;
        return false;
    }
    outer_ = innermost_;
    innermost_ = this;
    return true;
}

void OutputCapture::restore() {
    // Pushes buffered output into the file while 1 and 2 still point to it.
    std::fflush(stdout);
    std::fflush(stderr);
    put_back(saved_output_, 1);
    put_back(saved_error_, 2);
    if (saved_output_ >= 0) close(saved_output_);
    if (saved_error_ >= 0) close(saved_error_);
    saved_output_ = saved_error_ = -1;
    innermost_ = outer_;
}

bool OutputCapture::finish(std::string& text, int& error) {
    error = 0;
    // Without a running capture this succeeds with an empty text.
    if (file_ < 0) {
        text.clear();
        return true;
    }
    restore();
    bool ok = read_all(file_, text, error);
    close(file_);
    file_ = -1;
    return ok;
}

OutputCapture::~OutputCapture() {
    if (file_ < 0) return;
    restore();
    close(file_);
}

void OutputCapture::suspend_all() {
    if (!innermost_) return;
    // Only the outermost capture saved the original descriptors; an inner one saved the file of
    // the capture around it.
    OutputCapture* outermost = innermost_;
    while (outermost->outer_) outermost = outermost->outer_;
    std::fflush(stdout);
    std::fflush(stderr);
    put_back(outermost->saved_output_, 1);
    put_back(outermost->saved_error_, 2);
}

void OutputCapture::resume_all() {
    if (!innermost_) return;
    dup2(innermost_->file_, 1);
    dup2(innermost_->file_, 2);
}

}  // namespace builtins
