#include "commands/entry_commands.h"

#include <string>
#include <vector>

#include "app/app_state.h"
#include "builtins/lisp_quantities.h"
#include "commands/family.h"
#include "lisp/message.h"
#include "panels/directory.h"
#include "util/dbcs.h"
#include "util/encoding.h"

namespace commands {

namespace {

// (entry-info [index]): (name size date attributes link-target) of the
// active panel's cursor entry, or of the entry at index; nil when there
// is none. The link target as the link reads, nil for no link.
Cell* bi_entry_info(LispInterpreter& interpreter, Cell* args, int count) {
    Cell* index = lisp::car(args);
    if (count > 1 || (count == 1 && !lisp::is_integer(index))) return lisp::usage_error(interpreter, "(entry-info [<index>])\n");
    Directory* panel = app::state_of(interpreter).active();
    if (!panel) return nullptr;
    int at = count == 1 ? lisp::int_value(index) : panel->cursor();
    panels::FileEntry* entry = panel->getNth(at);
    if (!entry) return nullptr;
    lisp::ListBuilder list(interpreter);
    list.append(lisp::make_string(interpreter, entry->getName()));
    list.append(
        builtins::size_value(interpreter, static_cast<std::uint64_t>(std::max<std::int64_t>(entry->getSize(), 0))));
    list.append(entry->modified().local.month == 0 ? nullptr
                                                   : builtins::date_value(interpreter, entry->modified().local));
    list.append(lisp::make_integer(interpreter, static_cast<std::int32_t>(entry->getAttribute())));
    list.append(entry->isLink() ? lisp::make_string(interpreter, panel->linkTarget(*entry)) : nullptr);
    return list.failed() ? nullptr : list.list();
}

// (panel-totals [panel]): (files directories bytes marked marked-bytes
// free) of the active panel, or of panel 0 or 1: ".." is not counted,
// bytes are those of the entries that are no directory, free is what the
// file system has left for the user (nil when not known).
Cell* bi_panel_totals(LispInterpreter& interpreter, Cell* args, int count) {
    if (count > 1) return lisp::usage_error(interpreter, "(panel-totals [<panel>])\n");
    app::AppState& state = app::state_of(interpreter);
    int side = count == 1 ? (lisp::int_value(lisp::car(args)) == 0 ? 0 : 1) : state.active_panel;
    Directory* panel = state.panel_set.panels[side].get();
    if (!panel) return nullptr;
    const panels::PanelTotals& totals = panel->totals();
    lisp::ListBuilder list(interpreter);
    list.append(lisp::make_integer(interpreter, totals.files));
    list.append(lisp::make_integer(interpreter, totals.directories));
    list.append(builtins::size_value(interpreter, totals.bytes));
    list.append(lisp::make_integer(interpreter, totals.marked));
    list.append(builtins::size_value(interpreter, totals.marked_bytes));
    list.append(panel->freeBytes() < 0
                    ? nullptr
                    : builtins::size_value(interpreter, static_cast<std::uint64_t>(panel->freeBytes())));
    return list.failed() ? nullptr : list.list();
}

// True when the name starts with the text, ASCII letters in any case and
// every character whole: the text's last character must end where a
// character of the name ends.
bool starts_with_characters(const std::string& name, const std::string& folded_text) {
    if (name.size() < folded_text.size()) return false;
    if (util::ends_in_lead_byte(name, folded_text.size())) return false;
    for (std::size_t i = 0; i < folded_text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        bool in_pair = i > 0 && util::ends_in_lead_byte(name, i);
        if ((in_pair ? c : util::ascii_lower(c)) != static_cast<unsigned char>(folded_text[i])) return false;
    }
    return true;
}

// (find-name-prefix text [from]): the index of the first entry from
// `from` (0) on whose name starts with the text, letters in any case,
// characters compared whole; nil when there is none.
Cell* bi_find_name_prefix(LispInterpreter& interpreter, Cell* args, int count) {
    Cell* text = lisp::car(args);
    Cell* from = lisp::car(lisp::cdr(args));
    if (count < 1 || count > 2 || !lisp::is_string(text) || !text->text || (count == 2 && !lisp::is_integer(from)))
        return lisp::usage_error(interpreter, "(find-name-prefix <text> [<from>])\n");
    Directory* panel = app::state_of(interpreter).active();
    if (!panel) return nullptr;
    std::string folded = text->text;
    util::to_lower_dbcs(folded);
    if (util::ends_in_lead_byte(folded, folded.size())) return nullptr;  // half a character
    int total = panel->getNumberOfFiles();
    for (int i = count == 2 ? std::max(from->value, 0) : 0; i < total; ++i)
        if (starts_with_characters(panel->getNth(i)->getName(), folded)) return lisp::make_integer(interpreter, i);
    return nullptr;
}

// (sort-order): (type reversed) of the active panel; reversed is t or nil.
Cell* bi_sort_order(LispInterpreter& interpreter, Cell*, int) {
    Directory* panel = app::state_of(interpreter).active();
    if (!panel) return nullptr;
    const panels::SortOrder& order = panel->order();
    return lisp::make_cons(interpreter, lisp::make_integer(interpreter, order.type),
                           lisp::make_cons(interpreter, order.reversed ? lisp::t_cell() : nullptr, nullptr));
}

// (set-sort-order type reversed): the active panel sorted so, backwards
// when reversed is not nil; the order goes with the panel to the
// directories it shows next. t, or nil for an unknown type (reported).
Cell* bi_set_sort_order(LispInterpreter& interpreter, Cell* args, int) {
    Cell* type = lisp::car(args);
    if (!lisp::is_integer(type)) return lisp::usage_error(interpreter, "(set-sort-order <type> <reversed>)\n");
    Directory* panel = app::state_of(interpreter).active();
    if (!panel) return nullptr;
    panel->chooseOrder(type->value, lisp::car(lisp::cdr(args)) != nullptr);
    return type->value >= panels::ST_NAME && type->value <= panels::ST_LENGTH ? lisp::t_cell() : nullptr;
}

}  // namespace

const lisp::BuiltinEntry kEntryCommands[5] = {
    {"entry-info", FunctionKind::Builtin, kAnyArity, bi_entry_info},
    {"find-name-prefix", FunctionKind::Builtin, kAnyArity, bi_find_name_prefix},
    {"panel-totals", FunctionKind::Builtin, kAnyArity, bi_panel_totals},
    {"set-sort-order", FunctionKind::Builtin, 2, bi_set_sort_order},
    {"sort-order", FunctionKind::Builtin, 0, bi_sort_order},
};

}  // namespace commands
