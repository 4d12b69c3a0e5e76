// What one call of a hook did with the text it was given, so that the
// caller can tell which other texts would get the same answer.
//
// Lisp code can learn something of a text only by handing it to a
// built-in: the special forms that evaluate forms look at a value only for
// whether it is nil, and a text never is. So a call that never handed the
// text to a built-in would answer the same for any text; and one that
// handed it only to a built-in that tests endings (kTestsEndings, such as
// string-tail=), as its first argument, answers the same for any text
// whose ending tests come out the same, test by test.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "lisp/cell.h"

namespace lisp {

// One ending test of the traced text.
struct EndingTest {
    // Its other arguments in order; none for an argument that is no text
    // (it takes a place but never matches).
    std::vector<std::optional<std::string>> endings;
    int outcome = 0;  // the place of the first ending the text has, 0 for none
};

struct TextTrace {
    const Cell* text = nullptr;  // the traced text's cell
    bool seen = false;           // handed to a built-in other than as above
    std::vector<EndingTest> tests;
};

// The place (from 1) of the first ending that text has, ignoring ASCII
// case, as a built-in that tests endings answers it; 0 for none.
int first_ending_place(std::string_view text, const std::vector<std::optional<std::string>>& endings);

}  // namespace lisp
