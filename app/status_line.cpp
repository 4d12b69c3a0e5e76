#include "app/status_line.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "app/app_state.h"
#include "panels/directory.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "screen/window_handle.h"
#include "util/dbcs.h"
#include "util/encoding.h"
#include "util/quantity_text.h"
#include "util/text_fit.h"

namespace app {

namespace {

constexpr const char* kGap = "  ";

// "name", or "name -> target" for a link, appended to out.
void append_name_text(const panels::Directory& panel, const panels::FileEntry& entry, std::string& out) {
    entry.appendDecoratedName(out);
    if (entry.isLink()) out.append(" -> ").append(panel.linkTarget(entry));
}

std::uint64_t bytes_of(std::int64_t size) { return static_cast<std::uint64_t>(std::max<std::int64_t>(size, 0)); }

// "3000 bytes", or "4.656G" and, as a separate piece, "(5,000,000,000 bytes)".
std::string size_piece(const panels::FileEntry& entry) {
    if (entry.getName() == "..") return "up";
    if (entry.isDirectory()) return "directory";
    std::uint64_t size = bytes_of(entry.getSize());
    return size < 1000000 ? util::grouped_size_text(size) + " bytes" : util::size_text(size);
}

std::string exact_piece(const panels::FileEntry& entry) {
    std::uint64_t size = bytes_of(entry.getSize());
    if (entry.isDirectory() || size < 1000000) return {};
    return "(" + util::grouped_size_text(size) + " bytes)";
}

// "13,262 bytes" below a million, else "4.656G".
std::string total_text(std::uint64_t bytes) {
    return bytes < 1000000 ? util::grouped_size_text(bytes) + " bytes" : util::size_text(bytes);
}

std::string totals_piece(panels::Directory& panel) {
    const panels::PanelTotals& totals = panel.totals();
    if (totals.marked > 0)
        return std::to_string(totals.marked) + " of " + std::to_string(totals.files + totals.directories) +
               " marked: " + total_text(totals.marked_bytes);
    return std::to_string(totals.files) + (totals.files == 1 ? " file, " : " files, ") +
           std::to_string(totals.directories) + (totals.directories == 1 ? " dir: " : " dirs: ") +
           total_text(totals.bytes);
}

std::string free_piece(const panels::Directory& panel) {
    if (panel.freeBytes() < 0) return {};
    return util::size_text(static_cast<std::uint64_t>(panel.freeBytes())) + " free";
}

// Pieces in order of place; `keep` says which still show. A piece shows
// only when it holds text.
struct Piece {
    std::string_view text;
    bool keep = true;
};

std::size_t joined_size(const Piece* pieces, std::size_t count) {
    std::size_t size = 0, shown = 0;
    for (std::size_t i = 0; i < count; ++i)
        if (pieces[i].keep && !pieces[i].text.empty()) size += pieces[i].text.size(), ++shown;
    return shown > 1 ? size + 2 * (shown - 1) : size;
}

void append_joined(std::string& out, const Piece* pieces, std::size_t count) {
    bool first = true;
    for (std::size_t i = 0; i < count; ++i) {
        if (!pieces[i].keep || pieces[i].text.empty()) continue;
        if (!first) out += kGap;
        out.append(pieces[i].text);
        first = false;
    }
}

// Left pieces from the start, right pieces against the right edge, padded
// to the width; the pieces that do not fit go, in drop order, and what is
// still too long is cut in the middle.
template <std::size_t L, std::size_t R, std::size_t D>
std::string laid_out(Piece (&left)[L], Piece (&right)[R], int width, Piece* const (&drop_order)[D]) {
    auto room = static_cast<std::size_t>(std::max(width, 0));
    for (std::size_t dropped = 0;; ++dropped) {
        std::size_t l = joined_size(left, L), r = joined_size(right, R);
        std::size_t need = l + r + (l > 0 && r > 0 ? 2 : 0);
        if (need <= room || dropped == D) {
            std::string out;
            out.reserve(std::max(need, room));
            append_joined(out, left, L);
            if (need > room) {
                if (l > 0 && r > 0) out += kGap;
                append_joined(out, right, R);
                return util::fit_middle(out, width);
            }
            out.append(room - l - r, ' ');
            append_joined(out, right, R);
            return out;
        }
        drop_order[dropped]->keep = false;
    }
}

// The bytes [from, to) of two texts of one length that differ, widened to
// characters of both: before `from` they are the same bytes read the same
// way, and from `to` on as well.
struct ByteSpan {
    std::size_t from;
    std::size_t to;
};

std::size_t character_length(const std::string& text, std::size_t at) {
    return util::is_lead_byte(text[at]) && at + 1 < text.size() ? 2 : 1;
}

// Eight bytes at a time: the rows are as wide as the screen, and a move
// changes a few bytes of them.
bool same_eight(const std::string& a, const std::string& b, std::size_t at) {
    return std::memcmp(a.data() + at, b.data() + at, 8) == 0;
}

ByteSpan differing_characters(const std::string& before, const std::string& after) {
    std::size_t size = after.size(), first = 0, last = size;
    while (first + 8 <= size && same_eight(before, after, first)) first += 8;
    while (first < size && before[first] == after[first]) ++first;
    if (first == size) return ByteSpan{size, size};
    // A run of eight that holds `first` differs, so these stop after it.
    while (last >= 8 && same_eight(before, after, last - 8)) last -= 8;
    while (before[last - 1] == after[last - 1]) --last;
    std::size_t from = 0;
    while (from + character_length(after, from) <= first) from += character_length(after, from);
    std::size_t in_before = from, in_after = from;
    while (in_after < last || in_before != in_after) {
        if (in_before < in_after) in_before += character_length(before, in_before);
        else in_after += character_length(after, in_after);
    }
    return ByteSpan{from, in_after};
}

}  // namespace

PanelPieces panel_pieces(panels::Directory& panel) { return PanelPieces{totals_piece(panel), free_piece(panel)}; }

StatusTexts status_texts(panels::Directory& panel, int width, int rows) {
    return status_texts(panel, width, rows, panel_pieces(panel));
}

namespace {

std::string date_piece(const panels::FileEntry& entry) {
    return entry.modified().local.month != 0 ? util::full_date_text(entry.modified().local) : std::string();
}

// The first row of two: the whole name (cut in the middle when too long),
// made in `row`, whose room is kept from move to move.
void make_name_row(const panels::Directory& panel, const panels::FileEntry* entry, int width, std::string& row) {
    row.clear();
    if (entry) {
        append_name_text(panel, *entry, row);
        if (row.size() > static_cast<std::size_t>(std::max(width, 0))) row = util::fit_middle(row, width);
    }
    row.resize(static_cast<std::size_t>(std::max(width, 0)), ' ');
}

std::string name_row(const panels::Directory& panel, const panels::FileEntry* entry, int width) {
    std::string row;
    make_name_row(panel, entry, width, row);
    return row;
}

// The second row of two: what the entry is and what the panel holds.
std::string facts_row(const panels::FileEntry* entry, int width, const PanelPieces& pieces) {
    std::string size, exact, date;
    if (entry) {
        size = size_piece(*entry);
        exact = exact_piece(*entry);
        date = date_piece(*entry);
    }
    Piece left[] = {{size}, {exact}, {date}}, right[] = {{pieces.totals}, {pieces.room}};
    return laid_out(left, right, width, {&left[1], &right[1], &right[0], &left[2]});
}

}  // namespace

StatusTexts status_texts(panels::Directory& panel, int width, int rows, const PanelPieces& pieces) {
    panels::FileEntry* entry = panel.getNth(panel.cursor());
    if (rows >= 2) return StatusTexts{name_row(panel, entry, width), facts_row(entry, width, pieces)};
    // One row: the name first, then what fits of its size and time.
    std::string name, size, date;
    if (entry) {
        append_name_text(panel, *entry, name);
        size = size_piece(*entry);
        date = date_piece(*entry);
    }
    Piece left[] = {{name}}, right[] = {{size}, {date}};
    return StatusTexts{laid_out(left, right, width, {&right[1], &right[0]}), {}};
}

StatusLine::FactsKey StatusLine::facts_key(const panels::FileEntry* entry, int width) const {
    FactsKey key{FactsKey::kNoEntry, 0, {}, pieces_made_, width};
    if (!entry) return key;
    key.kind = entry->getName() == ".." ? FactsKey::kParent : entry->isDirectory() ? FactsKey::kDirectory : FactsKey::kFile;
    key.size = entry->getSize();
    key.time = entry->modified().local;
    return key;
}

const PanelPieces& StatusLine::pieces_of(panels::Directory& panel) {
    const panels::PanelTotals& totals = panel.totals();
    if (&panel != pieces_panel_ || totals != pieces_totals_ || panel.freeBytes() != pieces_free_) {
        pieces_ = panel_pieces(panel);
        pieces_panel_ = &panel;
        pieces_totals_ = totals;
        pieces_free_ = panel.freeBytes();
        ++pieces_made_;
    }
    return pieces_;
}

void StatusLine::refresh(AppState& state, bool force) { refresh(state.active(), state.status_window.get(), force); }

void StatusLine::refresh(panels::Directory* panel, screen::Window* window, bool force) {
    if (!window || !window->text() || !panel) return;
    int width = window->width(), rows = window->height();
    force = force || width != width_ || rows != rows_ || window != window_;
    if (!force && panel == panel_ && panel->changes() == changes_) return;
    panel_ = panel;
    changes_ = panel->changes();
    width_ = width;
    rows_ = rows;
    window_ = window;
    const PanelPieces& pieces = pieces_of(*panel);
    screen::ScreenUpdate update;
    if (rows < 2) {
        std::string line = status_texts(*panel, width, rows, pieces).name;
        draw_row(*window, 0, line, shown_name_, force);
        return;
    }
    // Entries alike (same kind, size and time) leave the facts row as it is.
    panels::FileEntry* entry = panel->getNth(panel->cursor());
    make_name_row(*panel, entry, width, next_name_);
    draw_row(*window, 0, next_name_, shown_name_, force);
    FactsKey key = facts_key(entry, width);
    if (!force && key == shown_facts_key_) return;
    shown_facts_key_ = key;
    std::string facts = facts_row(entry, width, pieces);
    draw_row(*window, 1, facts, shown_facts_, force);
}

// A row of the status line, blank to its end. Only the bytes that differ
// from what the row shows are written, as whole characters of both texts.
void StatusLine::draw_row(screen::Window& window, int row, std::string& text, std::string& shown, bool force) {
    bool same_length = !force && text.size() == shown.size();
    ByteSpan span = same_length ? differing_characters(shown, text) : ByteSpan{0, text.size()};
    if (span.from < span.to) {
        screen::TextWindow* w = window.text();
        screen::win_move(w, static_cast<int>(span.from), row);
        std::size_t end = std::min<std::size_t>(span.to, 4096);
        if (end > span.from) screen::win_write_span(w, text.data() + span.from, static_cast<int>(end - span.from));
    }
    if (!same_length && static_cast<int>(text.size()) < window.width()) window.clear_eol(static_cast<int>(text.size()), row);
    // (texts come padded to the width: the blanking is for a narrower one)
    shown.swap(text);
}

}  // namespace app
