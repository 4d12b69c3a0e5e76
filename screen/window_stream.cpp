// Window streams: standard I/O streams whose sink is a window (glibc's
// fopencookie). The streams opened here are remembered so that closing a
// stream that was not opened here can be refused.
#include <sys/types.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "screen/screen_state.h"
#include "screen/window.h"

namespace screen {

namespace {

std::vector<std::FILE*>& open_streams() {
    static std::vector<std::FILE*> streams;
    return streams;
}

ssize_t write_to_window(void* cookie, const char* bytes, std::size_t size) {
    auto* w = static_cast<TextWindow*>(cookie);
    // A window destroyed while its stream is open swallows the bytes.
    std::size_t done = 0;
    while (done < size) {
        int chunk = static_cast<int>(std::min<std::size_t>(size - done, 1 << 20));
        win_write(w, bytes + done, chunk);
        done += static_cast<std::size_t>(chunk);
    }
    return static_cast<ssize_t>(size);
}

}  // namespace

std::FILE* win_open_stream(TextWindow* w) {
    if (!detail::is_window(w)) return nullptr;
    cookie_io_functions_t functions{};
    functions.write = write_to_window;
    std::FILE* stream = fopencookie(w, "w", functions);
    if (stream) open_streams().push_back(stream);
    return stream;
}

int win_close_stream(std::FILE* stream) {
    auto& streams = open_streams();
    auto it = std::find(streams.begin(), streams.end(), stream);
    if (!stream || it == streams.end()) return -1;
    streams.erase(it);
    int result = std::fflush(stream);
    std::fclose(stream);
    return result;
}

}  // namespace screen
