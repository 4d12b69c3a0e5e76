// The ending tests of one call of a built-in that tests endings (such as
// string-tail=, see kTestsEndings), asked again of many names.
//
// first_place answers exactly as first_ending_place does, but most names
// are told apart without comparing them with every ending: a name can end
// with a non-empty ending only where its last byte, or its last two bytes,
// are those of the ending (ASCII case ignored). Names that pass that check
// are compared in full.
#pragma once

#include <bitset>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lisp {

class EndingMatcher {
public:
    using Endings = std::vector<std::optional<std::string>>;

    EndingMatcher() = default;
    explicit EndingMatcher(Endings endings);

    const Endings& endings() const { return endings_; }

    // The place (from 1) of the first ending the text has; 0 for none.
    int first_place(std::string_view text) const;

private:
    bool may_have_a_nonempty_ending(std::string_view text) const;

    Endings endings_;
    std::bitset<256> one_byte_endings_;  // the bytes of the one-byte endings
    std::bitset<1024> last_pairs_;       // the last two bytes of the longer ones, hashed
    int first_empty_ = 0;                // the place of the first empty ending, 0 for none
};

}  // namespace lisp
