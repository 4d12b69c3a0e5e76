#include "screen/line_editor.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>

#include "screen/keyboard.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "screen/window_handle.h"
#include "util/dbcs.h"

namespace screen {

LineEditor::LineEditor(Window& window, int x, int y, int width, const char* initial, int cursor, int attribute,
                       int capacity)
    : window_(window), x_(x), y_(y), width_(width), capacity_(capacity), attribute_(attribute) {
    if (capacity < 0 || width < 3) return;
    text_.reset(new (std::nothrow) char[static_cast<std::size_t>(capacity) + 1]);
    if (!text_) return;
    std::size_t given = initial ? std::strlen(initial) : 0;
    length_ = static_cast<int>(std::min<std::size_t>(given, static_cast<std::size_t>(capacity)));
    if (length_ > 0) std::memcpy(text_.get(), initial, static_cast<std::size_t>(length_));
    text_[length_] = '\0';
    // A cut must not leave half a character behind.
    if (given > static_cast<std::size_t>(capacity) && splits_character(length_)) text_[--length_] = '\0';
    cursor_ = std::clamp(cursor, 0, length_);
    if (splits_character(cursor_)) --cursor_;
    scroll_to_cursor();
    ok_ = true;
    dirty_ = true;
}

bool LineEditor::splits_character(int offset) const {
    return offset > 0 && util::ends_in_lead_byte(std::string_view(text_.get(), static_cast<std::size_t>(length_)),
                                                 static_cast<std::size_t>(offset));
}

int LineEditor::char_length_at(int offset) const {
    return static_cast<int>(util::char_length(std::string_view(text_.get(), static_cast<std::size_t>(length_)),
                                              static_cast<std::size_t>(offset)));
}

void LineEditor::scroll_to_cursor() {
    int visible = width_ - 2;
    if (scroll_ <= cursor_ && cursor_ < scroll_ + visible) return;
    // Put the cursor near the middle of the field.
    scroll_ = cursor_ + 1 - width_ / 2;
    if (scroll_ < 0) scroll_ = 0;
    else if (splits_character(scroll_)) --scroll_;
    dirty_ = true;
}

void LineEditor::move_left() {
    if (cursor_ == 0) return;
    --cursor_;
    if (splits_character(cursor_)) --cursor_;
    scroll_to_cursor();
}

void LineEditor::move_right() {
    if (cursor_ >= length_) return;
    cursor_ += char_length_at(cursor_);
    scroll_to_cursor();
}

void LineEditor::delete_at_cursor() {
    if (cursor_ >= length_) return;
    int n = char_length_at(cursor_);
    std::memmove(&text_[cursor_], &text_[cursor_ + n], static_cast<std::size_t>(length_ - cursor_ - n + 1));
    length_ -= n;
    dirty_ = true;
}

void LineEditor::delete_before_cursor() {
    if (cursor_ == 0) return;
    int n = splits_character(cursor_ - 1) ? 2 : 1;
    std::memmove(&text_[cursor_ - n], &text_[cursor_], static_cast<std::size_t>(length_ - cursor_ + 1));
    cursor_ -= n;
    length_ -= n;
    dirty_ = true;
    scroll_to_cursor();
}

void LineEditor::insert(unsigned char lead, unsigned char trail, int count) {
    if (length_ + count <= capacity_) {
        std::memmove(&text_[cursor_ + count], &text_[cursor_], static_cast<std::size_t>(length_ - cursor_ + 1));
        text_[cursor_] = static_cast<char>(lead);
        if (count == 2) text_[cursor_ + 1] = static_cast<char>(trail);
        cursor_ += count;
        length_ += count;
    }
    dirty_ = true;
    scroll_to_cursor();
}

void LineEditor::insert_key(int key) {
    auto byte = static_cast<unsigned char>(key);
    if (!util::is_lead_byte(byte)) {
        insert(byte, 0, 1);
        return;
    }
    int second = read_key();
    if (second == kNoKey) {  // the input ended inside a character
        finish(-1);
        return;
    }
    insert(byte, static_cast<unsigned char>(second & 0xFF), 2);
}

void LineEditor::finish(int result) {
    result_ = result;
    ended_ = true;
}

bool LineEditor::handle_key(int key) {
    if (!ok_) {
        finish(-1);
        return false;
    }
    switch (key) {
    case kNoKey: finish(-1); break;
    case K_CR: finish(0); break;
    case K_CTRL_G:
    case K_ESC: finish(-1); break;
    case K_CTRL_A:
    case K_HOME:
        cursor_ = 0;
        scroll_to_cursor();
        break;
    case K_CTRL_B:
    case K_LEFT: move_left(); break;
    case K_CTRL_D:
    case K_DEL: delete_at_cursor(); break;
    case K_CTRL_E:
    case K_END:
        cursor_ = length_;
        scroll_to_cursor();
        break;
    case K_CTRL_F:
    case K_RIGHT: move_right(); break;
    case K_BACKSPACE: delete_before_cursor(); break;
    case K_CTRL_K:
        if (cursor_ < length_) {
            length_ = cursor_;
            text_[length_] = '\0';
            dirty_ = true;
        }
        break;
    default:
        if (key >= 32 && key <= 255) insert_key(key);
        else dirty_ = true;
        break;
    }
    return !ended_;
}

void LineEditor::draw() {
    if (!dirty_) return;
    dirty_ = false;
    TextWindow* w = window_.text();
    ScreenUpdate update;
    win_move(w, x_, y_);
    win_putc(w, scroll_ > 0 ? '<' : ' ');
    int own_attribute = win_get_attr(w);
    win_set_attr(w, attribute_);
    int visible = width_ - 2;
    int end = length_;
    bool more = length_ - scroll_ > visible;
    if (more) {
        // Whole characters only: one that straddles the edge is left out.
        end = scroll_;
        while (end < scroll_ + visible) end += char_length_at(end);
        if (end > scroll_ + visible) end -= 2;
    }
    win_write_span(w, text_.get() + scroll_, end - scroll_);
    for (int column = end - scroll_; column < visible; ++column) win_putc(w, ' ');
    win_set_attr(w, own_attribute);
    win_putc(w, more ? '>' : ' ');
}

void LineEditor::place_cursor() { win_move(window_.text(), x_ + 1 + cursor_ - scroll_, y_); }

int LineEditor::run() {
    if (!ok_) return -1;
    ended_ = false;
    result_ = -1;
    draw();
    place_cursor();
    for (;;) {
        scr_set_cursor_window(window_.text());
        int key = read_key();
        scr_set_cursor_window(nullptr);
        bool going_on = handle_key(key);
        draw();
        place_cursor();
        if (!going_on) return result_;
    }
}

}  // namespace screen
