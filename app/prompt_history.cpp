/*
 * Keeps the texts entered at each prompt in a map that is filled from the state file on first use
 * and written back whole after a text is added. Reading goes through decode and writing through
 * encode, which undo and apply the escapes and convert between internal and external text. Lists
 * run from oldest to newest, so trimming cuts at the front.
 */
#include "app/prompt_history.h"

#include <algorithm>

#include "util/encoding.h"
#include "util/state_file.h"

namespace app {

namespace {

constexpr std::size_t kMostFileBytes = 4 * 1024 * 1024;

// With tabs and line feeds escaped, a raw tab can only separate the fields and a raw line feed
// only end a line.
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

// False for an escape that the writer never makes.
bool unescaped(std::string_view text, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        // A backslash as the last character has nothing to escape, so the text is refused; out
        // then holds a partial result.
        if (++i == text.size()) return false;
        switch (text[i]) {
        case '\\': out += '\\'; break;
        case 't': out += '\t'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        default: return false;
        }
    }
    return true;
}

void keep_newest(std::vector<std::string>& texts, const std::string& text) {
    texts.erase(std::remove(texts.begin(), texts.end(), text), texts.end());
    texts.push_back(text);
    // With 101 texts and a limit of 100, the one at the front goes.
    if (texts.size() > kHistoryLength) texts.erase(texts.begin(), texts.end() - static_cast<long>(kHistoryLength));
}

}  // namespace

std::string PromptHistory::encode(const std::map<std::string, std::vector<std::string>>& histories) {
    std::string file;
    for (const auto& [prompt, texts] : histories)
        for (const std::string& text : texts)
            file += escaped(util::to_external(prompt)) + "\t" + escaped(util::to_external(text)) + "\n";
    return file;
}

std::map<std::string, std::vector<std::string>> PromptHistory::decode(const std::string& file) {
    std::map<std::string, std::vector<std::string>> histories;
    std::string prompt, text;
    for (std::size_t start = 0; start < file.size();) {
        std::size_t end = file.find('\n', start);
        // A last line without a line feed is still read; start then passes the size and ends the
        // loop.
        if (end == std::string::npos) end = file.size();
        std::string_view line(file.data() + start, end - start);
        start = end + 1;
        std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos || !unescaped(line.substr(0, tab), prompt) ||
            !unescaped(line.substr(tab + 1), text) || prompt.empty() || text.empty())
            continue;
        // A text repeated in the file keeps only its last place.
        keep_newest(histories[util::to_internal(prompt)], util::to_internal(text));
    }
    return histories;
}

void PromptHistory::load() {
    if (loaded_) return;
    // Set before reading, so a file that cannot be read is not tried again until forget.
    loaded_ = true;
    if (std::optional<std::string> file = util::read_state_file(kHistoryFile, kMostFileBytes))
        histories_ = decode(*file);
}

const std::vector<std::string>& PromptHistory::texts(const std::string& prompt) {
    load();
    // An unknown prompt gains an empty list, for which encode writes no line.
    return histories_[prompt];
}

// Another wex may have written the file since: its texts are taken in
// first, so that neither run loses the other's.
void PromptHistory::add(const std::string& prompt, const std::string& text) {
    if (text.empty() || prompt.empty()) return;
    load();
    if (std::optional<std::string> file = util::read_state_file(kHistoryFile, kMostFileBytes)) {
        for (auto& [name, texts] : decode(*file)) {
            std::vector<std::string>& mine = histories_[name];
            // Texts missing here go in at the front, where the cut below takes them first.
            for (const std::string& other : texts)
                if (std::find(mine.begin(), mine.end(), other) == mine.end()) mine.insert(mine.begin(), other);
            if (mine.size() > kHistoryLength) mine.erase(mine.begin(), mine.end() - static_cast<long>(kHistoryLength));
        }
    }
    // Done after the merge, so the new text ends up last even if the file already held it.
    keep_newest(histories_[prompt], text);
    util::write_state_file(kHistoryFile, encode(histories_));
}

void PromptHistory::forget() {
    loaded_ = false;
    histories_.clear();
}

}  // namespace app
