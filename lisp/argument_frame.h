// The arguments of one call from native code into Lisp (a hook): a copy of
// the caller's text as a string, and an integer when there is one, in cells
// of the frame's own (mark kArgumentMark, outside the pool).
//
// The interpreter keeps one frame per level of such calls in progress: a
// hook that causes another hook call, however deep, keeps its own
// arguments, and the answer of a call (which may be one of its argument
// cells) stays valid until the next call at the same level. A value stored
// from them to outlast the call is a copy (see lasting_value).
#pragma once

#include <cstdint>
#include <string>

#include "lisp/cell.h"

namespace lisp {

class ArgumentFrame {
public:
    ArgumentFrame() = default;
    ArgumentFrame(const ArgumentFrame&) = delete;
    ArgumentFrame& operator=(const ArgumentFrame&) = delete;

    // The list (text) or (text n), made anew in the frame's cells.
    Cell* list(const char* text) {
        text_ = text;
        set(string_, CellType::String);
        string_.text = text_.data();
        string_.cdr = nullptr;
        link(pairs_[0], &string_, nullptr);
        return &pairs_[0];
    }
    Cell* list(const char* text, std::int32_t n) {
        list(text);
        set(integer_, CellType::Integer);
        integer_.value = n;
        integer_.cdr = nullptr;
        link(pairs_[1], &integer_, nullptr);
        pairs_[0].cdr = &pairs_[1];
        return &pairs_[0];
    }
    const Cell* text() const { return &string_; }

private:
    static void set(Cell& cell, CellType type) {
        cell.type = type;
        cell.mark = kArgumentMark;
    }
    static void link(Cell& pair, Cell* head, Cell* tail) {
        set(pair, CellType::Cons);
        pair.car = head;
        pair.cdr = tail;
    }

    std::string text_;
    Cell string_{};
    Cell integer_{};
    Cell pairs_[2]{};
};

}  // namespace lisp
