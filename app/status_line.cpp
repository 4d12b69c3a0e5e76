#include "app/status_line.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "app/app_state.h"
#include "panels/directory.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "screen/window_handle.h"
#include "util/encoding.h"
#include "util/quantity_text.h"
#include "util/text_fit.h"

namespace app {

namespace {

constexpr const char* kGap = "  ";

std::string name_text(const panels::Directory& panel, const panels::FileEntry& entry) {
    std::string text = entry.decoratedName();
    if (entry.isLink()) text += " -> " + panel.linkTarget(entry);
    return text;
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

}  // namespace

PanelPieces panel_pieces(panels::Directory& panel) { return PanelPieces{totals_piece(panel), free_piece(panel)}; }

StatusTexts status_texts(panels::Directory& panel, int width, int rows) {
    return status_texts(panel, width, rows, panel_pieces(panel));
}

StatusTexts status_texts(panels::Directory& panel, int width, int rows, const PanelPieces& pieces) {
    StatusTexts texts;
    panels::FileEntry* entry = panel.getNth(panel.cursor());
    std::string size, exact, date;
    if (entry) {
        texts.name = name_text(panel, *entry);
        size = size_piece(*entry);
        exact = exact_piece(*entry);
        if (entry->modified().local.month != 0) date = util::full_date_text(entry->modified().local);
    }
    const std::string& totals = pieces.totals;
    const std::string& room = pieces.room;
    if (rows >= 2) {
        Piece left[] = {{size}, {exact}, {date}}, right[] = {{totals}, {room}};
        texts.facts = laid_out(left, right, width, {&left[1], &right[1], &right[0], &left[2]});
        texts.name = util::fit_middle(texts.name, width);
        texts.name.resize(static_cast<std::size_t>(std::max(width, 0)), ' ');
        return texts;
    }
    // One row: the name first, then what fits of its size and time.
    Piece left[] = {{texts.name}}, right[] = {{size}, {date}};
    std::string line = laid_out(left, right, width, {&right[1], &right[0]});
    texts.name = std::move(line);
    return texts;
}

const PanelPieces& StatusLine::pieces_of(panels::Directory& panel) {
    const panels::PanelTotals& totals = panel.totals();
    if (&panel != pieces_panel_ || totals != pieces_totals_ || panel.freeBytes() != pieces_free_) {
        pieces_ = panel_pieces(panel);
        pieces_panel_ = &panel;
        pieces_totals_ = totals;
        pieces_free_ = panel.freeBytes();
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
    StatusTexts texts = status_texts(*panel, width, rows, pieces_of(*panel));
    screen::ScreenUpdate update;
    draw_row(*window, 0, texts.name, force);
    if (rows >= 2) draw_row(*window, 1, texts.facts, force);
}

// A row of the status line, blank to its end; a row that shows this text
// already is left alone.
void StatusLine::draw_row(screen::Window& window, int row, const std::string& text, bool force) {
    std::string& shown = row == 0 ? shown_name_ : shown_facts_;
    if (!force && text == shown) return;
    shown = text;
    screen::TextWindow* w = window.text();
    screen::win_move(w, 0, row);
    screen::win_write_span(w, text.data(), static_cast<int>(std::min<std::size_t>(text.size(), 4096)));
    if (static_cast<int>(text.size()) < window.width()) window.clear_eol(static_cast<int>(text.size()), row);
    // (texts come padded to the width: the blanking is for a narrower one)
}

}  // namespace app
