// The directories the panel and program benchmarks read: n empty files
// f000001.txt ... and four sub-directories, under $WEX_BENCH_DIRS (default
// /tmp/wex-panels-bench), made once and reused.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace benchtree {

inline std::string bench_root() {
    const char* root = std::getenv("WEX_BENCH_DIRS");
    return root && *root ? root : "/tmp/wex-panels-bench";
}

// The directory of n files, made when it is not complete yet.
inline std::string tree(int n) {
    std::string dir = bench_root() + "/d" + std::to_string(n);
    char last[32];
    std::snprintf(last, sizeof last, "/f%06d.txt", n);
    struct stat status {};
    if (stat((dir + last).c_str(), &status) == 0) return dir;
    mkdir(bench_root().c_str(), 0755);
    mkdir(dir.c_str(), 0755);
    for (const char* sub : {"/sub_a", "/sub_b", "/sub_c", "/zz_lastdir"}) mkdir((dir + sub).c_str(), 0755);
    for (int i = 1; i <= n; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/f%06d.txt", i);
        int fd = open((dir + name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) close(fd);
    }
    return dir;
}

}  // namespace benchtree
