/*
 * Finishes or removes the entry that make() created, guided by made_something_, which is true only
 * while that entry would still have to be cleaned up. Both commit() and discard() clear it, so the
 * destructor acts only when neither was called.
 */
#include "fileops/new_entry.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace fileops {

NewEntry::NewEntry(int dir_fd, std::string name, bool replacing)
    : dir_fd_(dir_fd), name_(std::move(name)), replacing_(replacing) {}

NewEntry::~NewEntry() {
    if (made_something_) discard();
}

// A hidden name that says what it is, should it ever be left behind.
std::string NewEntry::fresh_name() {
    unsigned int random = 0;
    if (getrandom(&random, sizeof random, GRND_NONBLOCK) != sizeof random)
        random = static_cast<unsigned>(getpid()) * 2654435761u + static_cast<unsigned>(made_.size());
    // The prefix takes 13 characters, the number 8 and the terminator 1: 22 of the 32.
    char text[32];
    std::snprintf(text, sizeof text, ".wex-partial-%08x", random);
    return text;
}

int NewEntry::commit() {
    // Cleared before the rename, since a failed rename removes the entry right here and the
    // destructor must not try again.
    made_something_ = false;
    if (!replacing_) return 0;
    if (renameat(dir_fd_, made_.c_str(), dir_fd_, name_.c_str()) == 0) return 0;
    int error = errno;
    unlinkat(dir_fd_, made_.c_str(), 0);
    return error;
}

void NewEntry::discard(bool directory) {
    if (!made_something_) return;
    made_something_ = false;
    unlinkat(dir_fd_, made_.c_str(), directory ? AT_REMOVEDIR : 0);
}

}  // namespace fileops
