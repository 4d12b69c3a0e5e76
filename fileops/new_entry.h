// Where a copy makes a new entry in a target directory.
//
// A free name is taken exclusively (O_CREAT|O_EXCL, mkdirat, symlinkat and
// mknodat all fail on an existing name), so nothing planted there in the
// meantime, a link above all, is ever written through: the maker answers
// EEXIST and the caller asks about the conflict.
//
// An entry that replaces an existing one is made under a fresh name beside
// it and renamed over the old one once it is complete: neither the target
// of an old link nor a hard-linked twin of an old file changes, and until
// the rename the old entry is whole.
#pragma once

#include <cerrno>
#include <string>

namespace fileops {

class NewEntry {
public:
    // replacing: the name is taken by an entry this one will replace.
    NewEntry(int dir_fd, std::string name, bool replacing);
    ~NewEntry();
    NewEntry(const NewEntry&) = delete;
    NewEntry& operator=(const NewEntry&) = delete;

    // Makes the entry with make(dir_fd, name): 0 or an errno (EEXIST when
    // the name is taken; a replacement then tries another fresh name).
    template <typename Make>
    int make(Make&& make);

    int dir_fd() const { return dir_fd_; }
    const char* name() const { return made_.c_str(); }  // under which it was made

    // The entry is complete: a replacement takes the old entry's place.
    // 0 or the errno of the rename. Afterwards nothing is removed any more.
    int commit();
    // What was made goes again (a partial copy); the destructor does the
    // same for an entry neither committed nor discarded. directory: it was
    // made by mkdirat.
    void discard(bool directory = false);

private:
    std::string fresh_name();

    int dir_fd_;
    std::string name_;
    bool replacing_;
    std::string made_;
    bool made_something_ = false;
};

template <typename Make>
int NewEntry::make(Make&& make) {
    constexpr int kTries = 100;
    for (int i = 0; i < kTries; ++i) {
        made_ = replacing_ ? fresh_name() : name_;
        int error = make(dir_fd_, made_.c_str());
        if (error == 0) {
            made_something_ = true;
            return 0;
        }
        if (error != EEXIST || !replacing_) return error;
    }
    return EEXIST;
}

}  // namespace fileops
