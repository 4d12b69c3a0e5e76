/*
 * Finds which of a fixed list of endings a name has first, ignoring ASCII case. The constructor
 * condenses the endings into two bit sets, and first_place consults these before it compares a
 * name in full. A set bit may be a false alarm, but a clear one rules out every non-empty ending.
 */
#include "lisp/ending_matcher.h"

#include <utility>

#include "lisp/text_trace.h"
#include "util/dbcs.h"
#include "util/path.h"

namespace lisp {

namespace {

unsigned char folded(char c) { return util::ascii_lower(static_cast<unsigned char>(c)); }

// The last two bytes of a text of two or more, case folded, as a bit.
std::size_t last_pair_bit(std::string_view text) {
    unsigned last = folded(text.back()), before = folded(text[text.size() - 2]);
    // For ".c" this is (99 * 31 + 46) % 1024 = 43. Pairs that share a bit cost only a needless
    // full comparison.
    return (last * 31u + before) % 1024u;
}

}  // namespace

EndingMatcher::EndingMatcher(Endings endings) : endings_(std::move(endings)) {
    for (std::size_t i = 0; i < endings_.size(); ++i) {
        // An absent ending matches nothing but still keeps its place in the count.
        if (!endings_[i]) continue;
        const std::string& ending = *endings_[i];
        if (ending.empty()) {
            if (first_empty_ == 0) first_empty_ = static_cast<int>(i + 1);
        } else if (ending.size() == 1) {
            one_byte_endings_.set(folded(ending[0]));
        } else {
            last_pairs_.set(last_pair_bit(ending));
        }
    }
}

bool EndingMatcher::may_have_a_nonempty_ending(std::string_view text) const {
    if (text.empty()) return false;
    if (one_byte_endings_.test(folded(text.back()))) return true;
    return text.size() >= 2 && last_pairs_.test(last_pair_bit(text));
}

int EndingMatcher::first_place(std::string_view text) const {
    // No non-empty ending fits: the first empty one, which every text has.
    if (!may_have_a_nonempty_ending(text)) return first_empty_;
    // The full comparison covers empty endings too, so one placed before a longer match still
    // wins.
    return first_ending_place(text, endings_);
}

int first_ending_place(std::string_view text, const std::vector<std::optional<std::string>>& endings) {
    for (std::size_t i = 0; i < endings.size(); ++i)
        if (endings[i] && util::has_suffix_ignore_case(text, *endings[i])) return static_cast<int>(i + 1);
    return 0;
}

}  // namespace lisp
