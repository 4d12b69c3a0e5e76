// The status and stored attributes of many records of one directory at
// once. One system call per record is what makes reading a large directory
// slow (each costs microseconds); io_uring takes a whole batch of requests
// per call instead.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "util/file_attributes.h"

namespace panels {

// What the file system says of one record.
struct RecordStatus {
    bool found = false;  // the record itself could be looked at
    mode_t mode = 0;     // of the record itself: a link's are the link's
    std::int64_t size = 0;
    std::time_t mtime = 0;
    bool stored_asked = false;  // stored_length and stored hold getxattr's answer
    long stored_length = -1;    // for user.wex.attrib, through links
    char stored[util::kStoredValueRoom] = {};
};

// Fills out[i] for names[i], a record of the open directory `directory`
// whose path (system encoding) is prefix, ending in '/'. False when
// io_uring cannot be used here; out is then to be filled one by one.
bool batch_status(int directory, const std::string& prefix, const std::vector<const char*>& names,
                  std::vector<RecordStatus>& out);

}  // namespace panels
