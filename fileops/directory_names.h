// The names of one directory, read whole before anything in it changes:
// the operations then never meet a name they made themselves, and the
// directory needs no descriptor of its own while its entries are handled.
// The names lie in one block of text, so that a directory of 100,000
// entries costs little more than its names.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace fileops {

class DirectoryNames {
public:
    // Reads every name of the open directory ("." and ".." left out) from
    // its current position. False with errno set when reading failed.
    bool read(int fd);

    std::size_t size() const { return entries_.size(); }
    const char* name(std::size_t i) const { return text_.data() + entries_[i].offset; }
    // The d_type the directory gave (DT_UNKNOWN when it gives none).
    unsigned char type(std::size_t i) const { return entries_[i].type; }

private:
    struct Entry {
        std::size_t offset;
        unsigned char type;
    };
    std::string text_;  // the names, each ended by a NUL
    std::vector<Entry> entries_;
};

}  // namespace fileops
