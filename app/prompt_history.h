// The texts accepted in each prompt, kept across runs in the state file
// "prompt-history" (util/state_file.h): one line per text, the prompt's
// name, a tab, the text in the system encoding with backslash, tab, line
// feed and carriage return written as \\ \t \n \r. Lines that do not read
// so are skipped.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace app {

constexpr std::size_t kHistoryLength = 100;  // texts kept per prompt
constexpr const char* kHistoryFile = "prompt-history";

class PromptHistory {
public:
    // The texts of the prompt, oldest first (read from the file the first
    // time any history is asked for).
    const std::vector<std::string>& texts(const std::string& prompt);
    // The text becomes the prompt's newest (an equal older one goes), the
    // oldest beyond kHistoryLength go, and the file is written again. An
    // empty text is not kept.
    void add(const std::string& prompt, const std::string& text);
    // Forgets what was read, so the next question reads the file again.
    void forget();

    // The file's text for a set of histories, and back (internal texts).
    static std::string encode(const std::map<std::string, std::vector<std::string>>& histories);
    static std::map<std::string, std::vector<std::string>> decode(const std::string& file);

private:
    void load();

    bool loaded_ = false;
    std::map<std::string, std::vector<std::string>> histories_;
};

}  // namespace app
