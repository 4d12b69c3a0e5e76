// LineEditor: the one-line input field of read-line.
//
// A field of `width` columns at (x, y) of a window: a marker column at each
// end ("<" / ">" when the text continues past that side) and width - 2
// columns of text, scrolled horizontally to keep the cursor in view. It is
// aware of double-byte characters: the cursor and the scroll offset never
// stand on the second byte of one, deletion removes whole characters, and
// the field never shows half of one. While it waits for a key its window is
// the cursor window, so the hardware cursor shows only then.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace screen {

class Window;

// What Tab does to a text: the new text and cursor, and the choices to
// show when several fit.
struct Completion {
    std::string text;
    int cursor = 0;
    std::vector<std::string> choices;
};

class Completer {
public:
    virtual ~Completer() = default;
    virtual Completion complete(std::string_view text, int cursor) = 0;
};

// What a prompt adds to the plain field of read-line, each off by default.
struct PromptOptions {
    // A prefilled text starts selected: a typed character or a deletion
    // replaces it all, a movement key keeps it (and ends the selection).
    bool select_initial = false;
    // Ctrl-U deletes to the start, Ctrl-W the word before the cursor.
    bool shell_keys = false;
    // Texts accepted before, oldest first: Up and Down recall them.
    const std::vector<std::string>* history = nullptr;
    // Tab asks it; several choices are listed under the field.
    Completer* completer = nullptr;
};

class LineEditor {
public:
    // initial may be nullptr; cursor is a byte offset, clamped to 0..length;
    // attribute colours the text part (the markers use the window's own).
    // A field narrower than 3 columns has no room for text and is not ok.
    LineEditor(Window& window, int x, int y, int width, const char* initial, int cursor, int attribute, int capacity);
    LineEditor(Window& window, int x, int y, int width, const char* initial, int cursor, int attribute, int capacity,
               const PromptOptions& options);
    ~LineEditor();
    LineEditor(const LineEditor&) = delete;
    LineEditor& operator=(const LineEditor&) = delete;

    // Edits until Enter (0) or Esc / Ctrl-G (-1). An editor that is not ok,
    // or whose key input has ended, answers -1.
    int run();

    bool ok() const { return ok_; }
    const char* text() const { return text_ ? text_.get() : ""; }
    int length() const { return length_; }
    int cursor() const { return cursor_; }
    int scroll() const { return scroll_; }
    bool selected() const { return selected_; }
    // The choices the last Tab listed, while they show.
    const std::vector<std::string>& choices() const { return choices_; }

    // One key as run acts on it (a lead byte reads its second byte with
    // read_key); false when the editing has ended, result() then says how.
    bool handle_key(int key);
    int result() const { return result_; }

private:
    void finish(int result);
    bool splits_character(int offset) const;
    int char_length_at(int offset) const;
    void scroll_to_cursor();
    void move_left();
    void move_right();
    void delete_at_cursor();
    void delete_before_cursor();
    void insert(unsigned char lead, unsigned char trail, int count);
    void insert_key(int key);
    void draw();
    void place_cursor();
    bool prompt_key(int key);
    void replace_text(std::string_view text, int cursor);
    void delete_range(int from, int to);
    void delete_word();
    void recall(int step);
    void complete();
    void show_choices();
    void hide_choices();

    Window& window_;
    int x_;
    int y_;
    int width_;
    int cursor_ = 0;
    int capacity_;
    std::unique_ptr<char[]> text_;
    int length_ = 0;
    bool ok_ = false;
    int scroll_ = 0;
    bool dirty_ = false;
    int attribute_;
    int result_ = -1;
    bool ended_ = false;
    PromptOptions options_;
    bool selected_ = false;
    std::size_t recalled_ = 0;      // history entry shown; its size: the text being edited
    std::string edited_;            // the text being edited while an older one shows
    std::vector<std::string> choices_;
    struct ChoicesWindow;
    std::unique_ptr<ChoicesWindow> choices_window_;
};

}  // namespace screen
