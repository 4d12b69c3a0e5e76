// The files with more than one hard link that a copy has met, with the
// path of their copy: another link to the same file becomes another link
// to that copy, as cp -a keeps them, instead of a second copy of the data.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "fileops/entry_status.h"

namespace fileops {

class LinkMemory {
public:
    // The copy's path, or nullptr when the file was not copied yet.
    const std::string* find(FileId id) const {
        auto found = copies_.find(key(id));
        return found == copies_.end() ? nullptr : &found->second;
    }
    void remember(FileId id, std::string copy_path) { copies_[key(id)] = std::move(copy_path); }

private:
    static std::pair<dev_t, ino_t> key(FileId id) { return {id.device, id.inode}; }
    std::map<std::pair<dev_t, ino_t>, std::string> copies_;
};

}  // namespace fileops
