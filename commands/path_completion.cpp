#include "commands/path_completion.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "util/dbcs.h"
#include "util/encoding.h"
#include "util/home_path.h"

namespace commands {

namespace {

struct Found {
    std::string name;  // internal text
    bool directory = false;
};

// The names in folder (internal text; "" is the current directory) that
// start with prefix; false when the folder cannot be read.
bool names_starting(const std::string& folder, const std::string& prefix, std::vector<Found>& found) {
    std::string external = util::to_external(folder.empty() ? "." : folder);
    DIR* dir = opendir(external.c_str());
    if (!dir) return false;
    bool hidden = !prefix.empty() && prefix[0] == '.';
    while (dirent* record = readdir(dir)) {
        std::string_view raw(record->d_name);
        if (raw == "." || raw == "..") continue;
        if (raw[0] == '.' && !hidden) continue;
        std::string name = util::to_internal(raw);
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        bool directory = record->d_type == DT_DIR;
        if (record->d_type == DT_LNK || record->d_type == DT_UNKNOWN) {
            struct stat status {};
            std::string path = external + "/" + std::string(raw);
            directory = stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
        }
        found.push_back(Found{std::move(name), directory});
    }
    closedir(dir);
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.name < b.name; });
    return true;
}

// The longest start every name shares, never ending inside a double-byte character.
std::string shared_start(const std::vector<Found>& found) {
    std::string shared = found.front().name;
    for (const Found& f : found) {
        std::size_t n = 0;
        while (n < shared.size() && n < f.name.size() && shared[n] == f.name[n]) ++n;
        shared.resize(n);
    }
    if (util::ends_in_lead_byte(shared, shared.size())) shared.pop_back();
    return shared;
}

// The completed form of one word and how many names fit it (a home
// counts as one); -1 when its folder cannot be read.
int complete_word(const std::string& word, std::string& completed, std::vector<std::string>& choices) {
    std::string path = util::expand_home(word);
    if (!path.empty() && path[0] == '~') return -1;  // no such user
    if (!word.empty() && word[0] == '~' && word.find('/') == std::string::npos) {
        completed = path + "/";  // "~" or "~user": the home itself
        return 1;
    }
    std::size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    std::string prefix = slash == std::string::npos ? path : path.substr(slash + 1);
    std::vector<Found> found;
    if (!names_starting(folder, prefix, found)) return -1;
    if (found.empty()) completed = path;
    else if (found.size() == 1) completed = folder + found[0].name + (found[0].directory ? "/" : "");
    else completed = folder + shared_start(found);
    if (found.size() > 1)
        for (const Found& f : found) choices.push_back(f.name + (f.directory ? "/" : ""));
    return static_cast<int>(found.size());
}

}  // namespace

screen::Completion PathCompleter::complete(std::string_view text, int cursor) {
    screen::Completion done{std::string(text), cursor, {}};
    std::size_t at = static_cast<std::size_t>(std::clamp(cursor, 0, static_cast<int>(text.size())));
    std::string before(text.substr(0, at));
    // The whole text first, then its last word; the first that names
    // something wins, else the first whose folder could be read.
    std::vector<std::size_t> starts{0};
    std::size_t blank = before.rfind(' ');
    if (blank != std::string::npos) starts.push_back(blank + 1);
    bool taken = false;
    for (std::size_t start : starts) {
        std::string completed;
        std::vector<std::string> choices;
        int fits = complete_word(before.substr(start), completed, choices);
        if (fits < 0 || (fits == 0 && taken)) continue;
        done.text = before.substr(0, start) + completed + std::string(text.substr(at));
        done.cursor = static_cast<int>(start + completed.size());
        done.choices = std::move(choices);
        if (fits > 0) return done;
        taken = true;
    }
    return done;
}

}  // namespace commands
