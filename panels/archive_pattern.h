// A regular expression in the GNU default (Emacs) syntax, matched anchored
// at the start of a text: \( \) groups, \| alternation, * + ? operators, no
// intervals and no character classes. Matching works on bytes, so a text in
// any encoding can be matched.
#pragma once

#include <regex.h>

#include <cstddef>
#include <string_view>

namespace panels {

class ArchivePattern {
public:
    // Whether the groups of a match are read. Finding where groups lie costs
    // the matcher many times what the match alone does; a pattern that only
    // tells whether (and how far) a line has a form is much faster.
    enum class Groups { Kept, None };

    // An invalid pattern gives a pattern that never matches.
    explicit ArchivePattern(const char* pattern, Groups groups = Groups::Kept);
    ~ArchivePattern();
    ArchivePattern(const ArchivePattern&) = delete;
    ArchivePattern& operator=(const ArchivePattern&) = delete;

    bool valid() const { return compiled_; }
    // True when the pattern matches from text[0]; the groups (if kept) and
    // the length of the match are then readable until the next match.
    bool match(std::string_view text);
    std::size_t length() const { return length_; }
    // The text of group n of the last match; empty for a group that did not
    // take part.
    std::string_view group(int n) const;
    // Offset of group n in the matched text; -1 when it did not take part.
    long start(int n) const;

private:
    re_pattern_buffer buffer_{};
    re_registers registers_{};
    std::string_view text_;
    std::size_t length_ = 0;
    bool compiled_ = false;
};

}  // namespace panels
