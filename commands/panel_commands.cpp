/*
 * Carries script calls over to the two panels held in the interpreter's AppState and turns what
 * they answer into cells, with nil as a null pointer. A handler looks its panel up anew on each
 * call, because the active side is only an index, 0 or 1, that other-window flips. Simple cursor
 * moves go through on_active, while reload and redraw let named_panel choose the side. The table
 * at the end ties each script name to its handler and argument count. Where a handler calls
 * usage_error without a text, the usage text stands in its table row.
 */
#include "commands/panel_commands.h"

#include <string>

#include "app/app_state.h"
#include "commands/family.h"
#include "lisp/message.h"
#include "panels/directory.h"
#include "panels/panel_set.h"
#include "screen/window.h"
#include "util/dbcs.h"
#include "util/path.h"

namespace commands {

namespace {

// bi_select and named_panel accept calls without arguments, and bi_select calls this before it
// looks at the count, so args may be an empty list here.
Cell* first_arg(Cell* args) { return lisp::car(args); }

Directory* active(LispInterpreter& interpreter) { return app::state_of(interpreter).active(); }

// Runs a cursor or mark operation on the active panel, if there is one.
template <typename Operation>
Cell* on_active(LispInterpreter& interpreter, Operation operation) {
    // The operation gets a reference, so the lambdas passed in need no null test of their own.
    if (Directory* panel = active(interpreter)) operation(*panel);
    // nil whether or not the operation ran: a script cannot tell a missing panel from a finished
    // move.
    return nullptr;
}

// reload and redraw: no argument means the active panel; one argument means
// the right panel unless it is nil or the integer 0. -1: a usage error.
int named_panel(LispInterpreter& interpreter, Cell* args, int count) {
    if (count == 0) return app::state_of(interpreter).active_panel;
    if (count > 1) return -1;
    Cell* n = first_arg(args);
    // An explicit nil is not the same as no argument: (reload nil) means panel 0, (reload) the
    // active one.
    if (!n) return 0;
    // Anything else names panel 1, so (reload 2) and (reload "x") both do. Apart from -1 the
    // result can therefore index the two panels directly.
    return lisp::is_integer(n) && n->value == 0 ? 0 : 1;
}

// --- moving and switching -------------------------------------------------

Cell* bi_other_window(LispInterpreter& interpreter, Cell*, int) {
    app::AppState& state = app::state_of(interpreter);
    if (!state.active() || !state.other()) return nullptr;
    // The order matters: active() follows active_panel, so the old panel must be told before the
    // index flips and the new one after it. 1 - active_panel turns 0 into 1 and 1 into 0. With
    // only one panel present nothing changes, as the test above has already returned.
    state.active()->setActive(0);
    state.active_panel = 1 - state.active_panel;
    state.active()->setActive(1);
    return nullptr;
}

Cell* bi_next_line(LispInterpreter& interpreter, Cell*, int) {
    return on_active(interpreter, [](Directory& p) { p.nextLine(); });
}
Cell* bi_previous_line(LispInterpreter& interpreter, Cell*, int) {
    return on_active(interpreter, [](Directory& p) { p.previousLine(); });
}
Cell* bi_beginning_of_buffer(LispInterpreter& interpreter, Cell*, int) {
    return on_active(interpreter, [](Directory& p) { p.beginningOfBuffer(); });
}
Cell* bi_end_of_buffer(LispInterpreter& interpreter, Cell*, int) {
    return on_active(interpreter, [](Directory& p) { p.endOfBuffer(); });
}
Cell* bi_scroll_up(LispInterpreter& interpreter, Cell*, int) {
    return on_active(interpreter, [](Directory& p) { p.scrollUp(); });
}
Cell* bi_scroll_down(LispInterpreter& interpreter, Cell*, int) {
    return on_active(interpreter, [](Directory& p) { p.scrollDown(); });
}

// A string moves the cursor to the entry of that name, an integer to that index.
Cell* bi_set_cursor(LispInterpreter& interpreter, Cell* args, int) {
    Cell* target = first_arg(args);
    // A string cell without text is refused here, before its null pointer could reach
    // setCursorByName.
    if (!(lisp::is_string(target) && target->text) && !lisp::is_integer(target))
        return lisp::usage_error(interpreter);
    Directory* panel = active(interpreter);
    if (!panel) return nullptr;
    if (lisp::is_integer(target)) panel->setCursor(target->value);
    else panel->setCursorByName(target->text);
    // t says that the argument had a usable type and that there was a panel. What the panel did
    // with the name or index is not looked at.
    return lisp::t_cell();
}

// --- marks ----------------------------------------------------------------

Cell* bi_select(LispInterpreter& interpreter, Cell* args, int count) {
    Cell* index = first_arg(args);
    // The table row accepts any number of arguments, so the count is checked here together with
    // the type.
    if (count > 1 || (count == 1 && !lisp::is_integer(index))) return lisp::usage_error(interpreter);
    Directory* panel = active(interpreter);
    if (!panel) return nullptr;
    if (count == 0) {
        panel->toggleMarkOnCursor();
        return lisp::t_cell();
    }
    // With an index, a negative answer from toggleMark becomes nil. The form without an index
    // answers t once there is a panel.
    return panel->toggleMark(lisp::int_value(index)) >= 0 ? lisp::t_cell() : nullptr;
}

Cell* bi_clear_select(LispInterpreter& interpreter, Cell*, int) {
    return on_active(interpreter, [](Directory& p) { p.clearMarks(); });
}

Cell* bi_get_number_of_selected(LispInterpreter& interpreter, Cell*, int) {
    Directory* panel = active(interpreter);
    // No marks gives the integer 0, which is not nil in Lisp; nil means there is no panel.
    return panel ? lisp::make_integer(interpreter, panel->getNumberOfMarked()) : nullptr;
}

// Full names of the marked entries in panel order. Built from the last
// entry backwards so that each name is put in front: one pass, no walk.
Cell* bi_get_selected_list(LispInterpreter& interpreter, Cell*, int) {
    Directory* panel = active(interpreter);
    if (!panel) return nullptr;
    Cell* list = nullptr;
    std::string name;
    // With entries a, b and c, of which b and c are marked, i = 2 gives (c), i = 1 gives (b c),
    // and i = 0 is skipped.
    for (int i = panel->getNumberOfFiles() - 1; i >= 0; --i) {
        panels::FileEntry* entry = panel->getNth(i);
        if (!entry || !entry->isMarked()) continue;
        // Asked for only after the mark test: in an archive panel getting the full name extracts
        // the member, which unmarked entries should not cost.
        panel->getNthFileName(i, name);
        list = lisp::make_cons(interpreter, lisp::make_string(interpreter, name), list);
    }
    return list;
}

// --- sorting, reading, painting --------------------------------------------

// A non-integer sort type is an invalid one, which the panel reports.
Cell* bi_sort(LispInterpreter& interpreter, Cell* args, int) {
    Cell* type = first_arg(args);
    // nil sorts by name, an integer is passed on unchecked, and another value such as "x" becomes
    // -1.
    int value = !type ? panels::ST_NAME : lisp::is_integer(type) ? type->value : -1;
    // The user's choice: it goes with the side to the next directories.
    return on_active(interpreter, [value](Directory& p) { p.chooseOrder(value, p.order().reversed); });
}

Cell* bi_reload(LispInterpreter& interpreter, Cell* args, int count) {
    int side = named_panel(interpreter, args, count);
    // Must come before the side is used as an index, since -1 would read outside the panels.
    if (side < 0) return lisp::usage_error(interpreter);
    if (Directory* panel = app::state_of(interpreter).panel_set.panels[side].get()) panel->reload();
    return nullptr;
}

Cell* bi_redraw(LispInterpreter& interpreter, Cell* args, int count) {
    int side = named_panel(interpreter, args, count);
    if (side < 0) return lisp::usage_error(interpreter);
    app::AppState& state = app::state_of(interpreter);
    Directory* panel = state.panel_set.panels[side].get();
    if (!panel) return nullptr;
    // Cleared before the panel paints, since clearing afterwards would wipe out the new picture. A
    // side without a window skips this step, but its panel is still told to redraw.
    if (screen::Window* window = state.window(side)) screen::win_clear(window->text());
    panel->redraw();
    return nullptr;
}

Cell* bi_toggle_display_all_flag(LispInterpreter& interpreter, Cell*, int) {
    return on_active(interpreter, [](Directory& p) { p.toggleDisplayAll(); });
}

// --- directories ------------------------------------------------------------

Cell* bi_get_this_path(LispInterpreter& interpreter, Cell*, int) {
    Directory* panel = active(interpreter);
    return panel ? lisp::make_string(interpreter, panel->getPath()) : nullptr;
}

// The side that is not active, so this answer and that of get-this-path change places after
// other-window.
Cell* bi_get_that_path(LispInterpreter& interpreter, Cell*, int) {
    Directory* panel = app::state_of(interpreter).other();
    return panel ? lisp::make_string(interpreter, panel->getPath()) : nullptr;
}

Cell* bi_go(LispInterpreter& interpreter, Cell* args, int) {
    Cell* directory = first_arg(args);
    // An empty string passes this test and goes on to goPanel as it is.
    if (!lisp::is_string(directory) || !directory->text) return lisp::usage_error(interpreter);
    app::AppState& state = app::state_of(interpreter);
    if (!state.active()) return nullptr;
    panels::goPanel(state.panel_set, state.active_panel, directory->text);
    // nil here does not tell whether the panel moved; a script can compare get-this-path before
    // and after.
    return nullptr;
}

// Needs no panel, as it reads only the index.
Cell* bi_get_active_window(LispInterpreter& interpreter, Cell*, int) {
    return lisp::make_integer(interpreter, app::state_of(interpreter).active_panel);
}

Cell* bi_in_archive_p(LispInterpreter& interpreter, Cell*, int) {
    Directory* panel = active(interpreter);
    return panel && panel->isArchive() ? lisp::t_cell() : nullptr;
}

// There are no drives: every drive's current directory is the process's.
Cell* bi_getcwd1(LispInterpreter& interpreter, Cell* args, int) {
    Cell* drive = first_arg(args);
    // nil must leave here: drive_letter has no letter for it, and the call would end as a usage
    // error.
    if (!drive) return nullptr;
    std::optional<char> letter = drive_letter(drive);
    if (!letter) return lisp::usage_error(interpreter);
    // In /tmp, (getcwd1 3) gives "C:/tmp" and (getcwd1 "d:") gives "D:/tmp". The braces matter:
    // they build a string of two characters, whereas std::string(*letter, ':') would take the
    // letter's code as a count of colons.
    return lisp::make_string(interpreter, std::string{*letter, ':'} + util::current_directory());
}

// --- names ------------------------------------------------------------------

Cell* bi_get_name_on_cursor(LispInterpreter& interpreter, Cell*, int) {
    Directory* panel = active(interpreter);
    if (!panel) return nullptr;
    std::string name;
    panel->getNameOnCursor(name);
    return lisp::make_string(interpreter, name);
}

Cell* bi_get_v_name_on_cursor(LispInterpreter& interpreter, Cell*, int) {
    Directory* panel = active(interpreter);
    if (!panel) return nullptr;
    std::string name;
    // Drops whatever a failed call may have put into name, so failure reads as "" while nil is
    // left for a missing panel.
    if (!panel->getVNameOnCursor(name)) name.clear();
    return lisp::make_string(interpreter, name);
}

// The true answer is the one-character string "t".
Cell* bi_directoryp_on_cursor(LispInterpreter& interpreter, Cell*, int) {
    Directory* panel = active(interpreter);
    return panel && panel->isDirectoryOnCursor() ? lisp::make_string(interpreter, "t") : nullptr;
}

Cell* bi_get_number_of_files(LispInterpreter& interpreter, Cell*, int) {
    Directory* panel = active(interpreter);
    return panel ? lisp::make_integer(interpreter, panel->getNumberOfFiles()) : nullptr;
}

Cell* bi_get_nth_file_name(LispInterpreter& interpreter, Cell* args, int) {
    Cell* index = first_arg(args);
    if (!lisp::is_integer(index)) return lisp::usage_error(interpreter);
    Directory* panel = active(interpreter);
    if (!panel) return nullptr;
    std::string name;
    panel->getNthFileName(index->value, name);
    // The index is not range-checked here; an index for which the panel supplies no name ends as
    // nil through the empty string.
    return name.empty() ? nullptr : lisp::make_string(interpreter, name);
}

Cell* bi_get_nth_file_name_attribute(LispInterpreter& interpreter, Cell* args, int) {
    Cell* index = first_arg(args);
    if (!lisp::is_integer(index)) return lisp::usage_error(interpreter);
    Directory* panel = active(interpreter);
    if (!panel) return nullptr;
    std::string name;
    unsigned attribute = 0;
    panel->getNthFileNameAttribute(index->value, name, attribute);
    if (name.empty()) return nullptr;
    // Lisp integers are signed, so an attribute word with its top bit set appears as a negative
    // number with the same bits.
    Cell* attributes = lisp::make_integer(interpreter, static_cast<std::int32_t>(attribute));
    // A proper list of two, (name attribute), not a dotted pair: the attribute is the car of the
    // second cell.
    return lisp::make_cons(interpreter, lisp::make_string(interpreter, name),
                           lisp::make_cons(interpreter, attributes, nullptr));
}

// The last component of every entry's full name, in panel order. Only '/'
// separates here: on this system ':' and '\\' are ordinary bytes of a name.
// The full name is still asked for, because an archive panel extracts the
// member when asked.
Cell* bi_get_all_file_list(LispInterpreter& interpreter, Cell*, int) {
    Directory* panel = active(interpreter);
    if (!panel) return nullptr;
    Cell* list = nullptr;
    std::string name;
    for (int i = panel->getNumberOfFiles() - 1; i >= 0; --i) {
        panel->getNthFileName(i, name);
        std::size_t slash = name.rfind('/');
        // For "/a/b" the last slash is at 2 and the view starts at 3, giving "b"; a name without a
        // slash is taken whole. The view is made before substr so that it points into name;
        // name.substr would create a temporary string and leave the view dangling.
        std::string_view last = slash == std::string::npos ? std::string_view(name)
                                                           : std::string_view(name).substr(slash + 1);
        list = lisp::make_cons(interpreter, lisp::make_string(interpreter, last), list);
    }
    return list;
}

}  // namespace

// Strings and integers are read differently: "3" gives '3', its first byte, while the integer 3
// gives 'C'.
std::optional<char> drive_letter(const Cell* argument) {
    if (lisp::is_string(argument)) {
        if (!argument->text || argument->text[0] == '\0') return std::nullopt;
        return static_cast<char>(util::ascii_upper(static_cast<unsigned char>(argument->text[0])));
    }
    if (!lisp::is_integer(argument)) return std::nullopt;
    std::int32_t n = argument->value;
    // The accepted ranges do not overlap, so 3, 67 and 99 all give 'C' without ambiguity, and 27
    // gives nothing.
    if (n >= 1 && n <= 26) return static_cast<char>('A' + n - 1);
    // The range is tested on the full integer before the cast to a byte; otherwise 323 would wrap
    // to 67 and pass for 'C'.
    if ((n >= 'A' && n <= 'Z') || (n >= 'a' && n <= 'z'))
        return static_cast<char>(util::ascii_upper(static_cast<unsigned char>(n)));
    return std::nullopt;
}

// The rows stand in byte order of their names; keep that order when adding one, and change the
// size here and in the header together. Rows with kAnyArity leave the count to their handlers. The
// row for sort has no usage text because its handler passes a bad type on to the panel instead of
// refusing it.
const lisp::BuiltinEntry kPanelCommands[29] = {
    {"beginning-of-buffer", FunctionKind::Builtin, 0, bi_beginning_of_buffer},
    {"clear-select", FunctionKind::Builtin, 0, bi_clear_select},
    {"directoryp-on-cursor", FunctionKind::Builtin, 0, bi_directoryp_on_cursor},
    {"end-of-buffer", FunctionKind::Builtin, 0, bi_end_of_buffer},
    {"get-active-window", FunctionKind::Builtin, 0, bi_get_active_window},
    {"get-all-file-list", FunctionKind::Builtin, 0, bi_get_all_file_list},
    {"get-name-on-cursor", FunctionKind::Builtin, 0, bi_get_name_on_cursor},
    {"get-nth-file-name", FunctionKind::Builtin, 1, bi_get_nth_file_name, 0, "(get-nth-file-name <n>)\n"},
    {"get-nth-file-name-attribute", FunctionKind::Builtin, 1, bi_get_nth_file_name_attribute, 0,
     "(get-nth-file-name-attribute <n>)\n"},
    {"get-number-of-files", FunctionKind::Builtin, 0, bi_get_number_of_files},
    {"get-number-of-selected", FunctionKind::Builtin, 0, bi_get_number_of_selected},
    {"get-selected-list", FunctionKind::Builtin, 0, bi_get_selected_list},
    {"get-that-path", FunctionKind::Builtin, 0, bi_get_that_path},
    {"get-this-path", FunctionKind::Builtin, 0, bi_get_this_path},
    {"get-v-name-on-cursor", FunctionKind::Builtin, 0, bi_get_v_name_on_cursor},
    {"getcwd1", FunctionKind::Builtin, 1, bi_getcwd1, 0, "(getcwd1 <drive>) invalid parameter.\n"},
    {"go", FunctionKind::Builtin, 1, bi_go, 0, "(go <directory>)\n"},
    {"in-archive-p", FunctionKind::Builtin, 0, bi_in_archive_p},
    {"next-line", FunctionKind::Builtin, 0, bi_next_line},
    {"other-window", FunctionKind::Builtin, 0, bi_other_window},
    {"previous-line", FunctionKind::Builtin, 0, bi_previous_line},
    {"redraw", FunctionKind::Builtin, kAnyArity, bi_redraw, 0, "(redraw [n])\n"},
    {"reload", FunctionKind::Builtin, kAnyArity, bi_reload, 0, "(reload [n])\n"},
    {"scroll-down", FunctionKind::Builtin, 0, bi_scroll_down},
    {"scroll-up", FunctionKind::Builtin, 0, bi_scroll_up},
    {"select", FunctionKind::Builtin, kAnyArity, bi_select, 0, "(select [<int>])\n"},
    {"set-cursor", FunctionKind::Builtin, 1, bi_set_cursor, 0, "(set-cursor basename-or-index)\n"},
    {"sort", FunctionKind::Builtin, 1, bi_sort},
    {"toggle-display-all-flag", FunctionKind::Builtin, 0, bi_toggle_display_all_flag},
};

}  // namespace commands
