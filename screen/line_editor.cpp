/*
 * Edits one line of code page 932 text in a field of a window. run draws, waits for a key and
 * passes it to handle_key, which offers it to prompt_key (selection, history, completion) before
 * the plain editing keys. Edits change text_, length_ and cursor_ and set dirty_, without which
 * draw does nothing. cursor_ and scroll_ count bytes, and the code steps them back off the second
 * byte of a pair; text_ keeps a zero after its length_ bytes.
 */
#include "screen/line_editor.h"

#include <algorithm>
#include <string>
#include <cstring>
#include <new>
#include <string_view>

#include "screen/cell.h"
#include "screen/keyboard.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "screen/window_handle.h"
#include "util/dbcs.h"
#include "util/text_fit.h"

namespace screen {

struct LineEditor::ChoicesWindow {
    std::unique_ptr<Window> window;
};

namespace {

// Limits the list on tall screens too; choices beyond it are only counted in the last place.
constexpr int kMostChoiceRows = 10;

// As wide as the widest choice, but never more than a third of the screen
// (at least 20 columns): a longer choice is cut in the middle.
int column_width(const std::vector<std::string>& choices, int screen_width) {
    std::size_t widest = 1;
    for (const std::string& choice : choices) widest = std::max(widest, choice.size());
    // 120 columns allow max(40, 20) = 40, and 30 columns allow max(10, 20) = 20. A screen of 12
    // columns allows 12, as a column may not be wider than the screen.
    std::size_t most = static_cast<std::size_t>(std::max(std::min(screen_width, std::max(screen_width / 3, 20)), 3));
    return static_cast<int>(std::min(widest + 2, most));
}

}  // namespace

// The other constructor loads the text first, since the selection depends on ok_ and length_.
// recalled_ equal to the history's size stands for the text being edited rather than for an entry.
LineEditor::LineEditor(Window& window, int x, int y, int width, const char* initial, int cursor, int attribute,
                       int capacity, const PromptOptions& options)
    : LineEditor(window, x, y, width, initial, cursor, attribute, capacity) {
    options_ = options;
    selected_ = ok_ && options.select_initial && length_ > 0;
    recalled_ = options.history ? options.history->size() : 0;
    dirty_ = true;
}

LineEditor::~LineEditor() { hide_choices(); }

LineEditor::LineEditor(Window& window, int x, int y, int width, const char* initial, int cursor, int attribute,
                       int capacity)
    : window_(window), x_(x), y_(y), width_(width), capacity_(capacity), attribute_(attribute) {
    // The field gives one column at each edge to the scroll marks, so a width under 3 has no room
    // for text. Leaving early skips ok_ = true, and the editor then answers -1.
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

// True when offset lies between the two bytes of a character. Stepping back by one then reaches
// the character's start. The view covers length_ bytes, so length_ must be up to date before this
// is called.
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
    // The range is half open because a cursor after the last character needs a column too. With
    // width 20 and cursor 18, visible is 18 and the test fails, so scroll_ becomes 18 + 1 - 10 =
    // 9.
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
    // One byte back may land inside a pair; a second step reaches its first byte.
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
    // The + 1 brings the closing zero along: with length 5, cursor 1 and a pair to delete, 5 - 1 -
    // 2 + 1 = 3 bytes move, two of text and the zero.
    std::memmove(&text_[cursor_], &text_[cursor_ + n], static_cast<std::size_t>(length_ - cursor_ - n + 1));
    length_ -= n;
    dirty_ = true;
}

void LineEditor::delete_before_cursor() {
    if (cursor_ == 0) return;
    // After a pair at offsets 0 and 1 the cursor is 2; offset 1 splits that pair, so both bytes
    // go.
    int n = splits_character(cursor_ - 1) ? 2 : 1;
    std::memmove(&text_[cursor_ - n], &text_[cursor_], static_cast<std::size_t>(length_ - cursor_ + 1));
    cursor_ -= n;
    length_ -= n;
    dirty_ = true;
    scroll_to_cursor();
}

void LineEditor::insert(unsigned char lead, unsigned char trail, int count) {
    // A character goes in whole or not at all: with one byte of room left, a pair is dropped
    // rather than cut.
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
    // The second half of a pair comes as a key of its own, so this waits for it within the
    // handling of the first.
    int second = read_key();
    if (second == kNoKey) {  // the input ended inside a character
        finish(-1);
        return;
    }
    insert(byte, static_cast<unsigned char>(second & 0xFF), 2);
}

// Only records the outcome, 0 for accepted and -1 for given up; handle_key reports the end through
// its return value.
void LineEditor::finish(int result) {
    result_ = result;
    ended_ = true;
}

// text must not point into text_, since memcpy needs separate memory. Text beyond the capacity is
// cut, again between characters.
void LineEditor::replace_text(std::string_view text, int cursor) {
    std::size_t length = std::min(text.size(), static_cast<std::size_t>(capacity_));
    std::memcpy(text_.get(), text.data(), length);
    length_ = static_cast<int>(length);
    text_[length_] = '\0';
    if (length < text.size() && splits_character(length_)) text_[--length_] = '\0';
    cursor_ = std::clamp(cursor, 0, length_);
    if (splits_character(cursor_)) --cursor_;
    // Starting from 0 shows the new text from its beginning whenever the cursor fits there; a kept
    // scroll of 9 would hide the first nine bytes.
    scroll_ = 0;
    scroll_to_cursor();
    dirty_ = true;
}

// Both ends must lie between characters. An empty range does nothing, so Ctrl-U at the start of
// the text is harmless.
void LineEditor::delete_range(int from, int to) {
    if (from >= to) return;
    std::memmove(&text_[from], &text_[to], static_cast<std::size_t>(length_ - to + 1));
    length_ -= to - from;
    cursor_ = from;
    dirty_ = true;
    scroll_to_cursor();
}

// The word before the cursor and the blanks after it, as a shell's Ctrl-W.
// No byte of a double-byte character is a blank, so the scan may go byte
// by byte and still stop between characters.
void LineEditor::delete_word() {
    // With "cp old  " and the cursor at 8, the blanks take from to 6 and the word takes it to 3,
    // leaving "cp ".
    int from = cursor_;
    while (from > 0 && text_[from - 1] == ' ') --from;
    while (from > 0 && text_[from - 1] != ' ') --from;
    delete_range(from, cursor_);
}

// step -1: an older text; +1: a newer one, and after the newest the text
// that was being edited.
void LineEditor::recall(int step) {
    const std::vector<std::string>& history = *options_.history;
    // Keeps the index valid if the history has become shorter since the last look.
    recalled_ = std::min(recalled_, history.size());
    if (step < 0) {
        if (recalled_ == 0) return;
        // Saved only on leaving the edited text, so that coming back down restores it. Changes
        // made to a recalled entry are not kept. With three entries recalled_ starts at 3: Up
        // shows entry 2, and Down returns to 3 and the saved text.
        if (recalled_ == history.size()) edited_.assign(text_.get(), static_cast<std::size_t>(length_));
        --recalled_;
    } else {
        if (recalled_ == history.size()) return;
        ++recalled_;
    }
    const std::string& shown = recalled_ == history.size() ? edited_ : history[recalled_];
    replace_text(shown, static_cast<int>(shown.size()));
}

void LineEditor::complete() {
    Completion done = options_.completer->complete(std::string_view(text_.get(), static_cast<std::size_t>(length_)), cursor_);
    // An unchanged answer is not written back, because replace_text would reset the scroll.
    if (done.text != std::string_view(text_.get(), static_cast<std::size_t>(length_)) || done.cursor != cursor_)
        replace_text(done.text, done.cursor);
    choices_ = std::move(done.choices);
    if (choices_.size() > 1) show_choices();
    else choices_.clear();
}

// The choices in columns under the field (above it when there is no room
// below), as many as fit; the last place says how many more there are.
void LineEditor::show_choices() {
    TextWindow* field = window_.text();
    if (!field) return;
    int columns = scr_columns(), rows = scr_rows();
    int field_x = field->x1 + x_, field_y = field->y1 + y_;
    int width = column_width(choices_, columns);
    int per_row = std::max(columns / width, 1);
    // Rounds up: 7 choices at 3 per row give (7 + 2) / 3 = 3 rows.
    int wanted = static_cast<int>((choices_.size() + static_cast<std::size_t>(per_row) - 1) / static_cast<std::size_t>(per_row));
    int below = rows - field_y - 1, above = field_y;
    // Below the field is preferred when it holds the whole list or at least three rows, or has no
    // less room than above. With 25 rows, the field in row 22 and 5 rows wanted, below is 2 and
    // above is 22, so the list goes above.
    bool under = below >= std::min(wanted, 3) || below >= above;
    int height = std::min({wanted, under ? below : above, kMostChoiceRows});
    if (height <= 0) return;
    per_row = std::min(per_row, static_cast<int>(choices_.size()));
    int window_width = per_row * width;
    // Slides the list left when it would run past the right edge of the screen.
    int left = std::clamp(field_x, 0, std::max(columns - window_width, 0));
    int top = under ? field_y + 1 : field_y - height;
    auto shown = std::make_unique<ChoicesWindow>();
    shown->window = std::make_unique<Window>(left, top, left + window_width - 1, top + height - 1, attribute_);
    TextWindow* w = shown->window->text();
    if (!w) return;
    std::size_t room = static_cast<std::size_t>(per_row) * static_cast<std::size_t>(height);
    bool more = choices_.size() > room;
    // When not all fit, the last place is given up for the count: 30 choices in 24 places list 23
    // and then "(7 more)".
    std::size_t listed = more ? room - 1 : choices_.size();
    for (std::size_t i = 0; i < listed; ++i) {
        // Fills row by row: with 4 per row and width 20, choice 5 goes to column 20 of row 1.
        win_move(w, static_cast<int>(i % static_cast<std::size_t>(per_row)) * width, static_cast<int>(i / static_cast<std::size_t>(per_row)));
        // One column less than the width keeps neighbouring choices apart.
        std::string choice = util::fit_middle(choices_[i], width - 1);
        win_write_span(w, choice.data(), static_cast<int>(choice.size()));
    }
    if (more) {
        std::string rest = "(" + std::to_string(choices_.size() - listed) + " more)";
        win_move(w, static_cast<int>(listed % static_cast<std::size_t>(per_row)) * width, height - 1);
        win_write_span(w, rest.data(), static_cast<int>(std::min(rest.size(), static_cast<std::size_t>(width))));
    }
    shown->window->show();
    // The member takes the window only once it is shown; an early return above drops the local
    // one.
    choices_window_ = std::move(shown);
}

void LineEditor::hide_choices() {
    if (!choices_window_) return;
    if (choices_window_->window) choices_window_->window->hide();
    choices_window_.reset();
    choices_.clear();
}

// The keys a prompt adds; true when the key was dealt with here.
bool LineEditor::prompt_key(int key) {
    bool printable = key >= 32 && key <= 255;
    bool deletion = key == K_BACKSPACE || key == K_DEL || key == K_CTRL_D || key == K_CTRL_K ||
                    (options_.shell_keys && (key == K_CTRL_U || key == K_CTRL_W));
    // The selection lasts for one key: a character replaces the text, a deletion empties it, and
    // another key only drops the highlight and then does its usual work.
    if (selected_) {
        selected_ = false;
        dirty_ = true;
        if (printable) replace_text("", 0);  // the character then goes in
        if (deletion) {
            replace_text("", 0);
            return true;
        }
    }
    if (options_.shell_keys && key == K_CTRL_U) {
        delete_range(0, cursor_);
        return true;
    }
    if (options_.shell_keys && key == K_CTRL_W) {
        delete_word();
        return true;
    }
    if (options_.history && (key == K_UP || key == K_DOWN)) {
        recall(key == K_UP ? -1 : 1);
        return true;
    }
    if (options_.completer && key == K_TAB) {
        complete();
        return true;
    }
    return false;
}

bool LineEditor::handle_key(int key) {
    if (!ok_) {
        finish(-1);
        return false;
    }
    // The list goes before the key acts, so Tab can put up a fresh one.
    hide_choices();
    // Keys that end the editing go past prompt_key, which would drop the selection.
    if (key != kNoKey && key != K_CR && key != K_ESC && key != K_CTRL_G && prompt_key(key)) return true;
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
        // The cursor stands between characters, so cutting here leaves no half behind.
        if (cursor_ < length_) {
            length_ = cursor_;
            text_[length_] = '\0';
            dirty_ = true;
        }
        break;
    default:
        // Bytes from 128 up are included for double-byte text, so insert_key may read a further
        // key.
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
    // The highlight covers only the text; the marks at both edges keep the window's own attribute.
    int own_attribute = win_get_attr(w);
    win_set_attr(w, selected_ ? reverse_attribute(attribute_) : attribute_);
    int visible = width_ - 2;
    int end = length_;
    // With 8 visible columns, scroll 0 and a pair at offset 7 of a longer text, end goes from 7 to
    // 9, past the edge, and back to 7. The loop below then blanks the free column.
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

// The + 1 passes over the column of the left mark.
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
        // Also done after the last key, so the field is left showing the final text.
        draw();
        place_cursor();
        if (!going_on) {
            hide_choices();
            return result_;
        }
    }
}

}  // namespace screen
