#include "app/status_line.h"

#include <unistd.h>

#include <algorithm>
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

// Where a link points, as the link says it (internal text); empty when it
// cannot be read.
std::string link_target(const panels::Directory& panel, const panels::FileEntry& entry) {
    std::string path = panel.getPath();
    if (path.empty() || path.back() != '/') path += '/';
    path = util::to_external(path + entry.getName());
    std::vector<char> target(4096);
    ssize_t length = readlink(path.c_str(), target.data(), target.size());
    if (length <= 0) return {};
    return util::to_internal(std::string_view(target.data(), static_cast<std::size_t>(length)));
}

std::string name_text(const panels::Directory& panel, const panels::FileEntry& entry) {
    std::string text = entry.decoratedName();
    if (entry.isLink()) text += " -> " + link_target(panel, entry);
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

std::string totals_piece(panels::Directory& panel) {
    const panels::PanelTotals& totals = panel.totals();
    if (totals.marked > 0)
        return std::to_string(totals.marked) + " of " + std::to_string(totals.files + totals.directories) +
               " marked: " + util::size_text(totals.marked_bytes);
    return std::to_string(totals.files) + (totals.files == 1 ? " file, " : " files, ") +
           std::to_string(totals.directories) + (totals.directories == 1 ? " dir: " : " dirs: ") +
           util::size_text(totals.bytes);
}

std::string free_piece(const panels::Directory& panel) {
    if (panel.freeBytes() < 0) return {};
    return util::size_text(static_cast<std::uint64_t>(panel.freeBytes())) + " free";
}

std::string joined(const std::vector<std::string>& pieces) {
    std::string text;
    for (const std::string& piece : pieces) {
        if (piece.empty()) continue;
        if (!text.empty()) text += kGap;
        text += piece;
    }
    return text;
}

// Left pieces from the start, right pieces against the right edge; the
// pieces that do not fit go, the least important first.
std::string laid_out(const std::vector<std::string>& left, const std::vector<std::string>& right, int width,
                     const std::vector<std::string*>& drop_order) {
    for (std::size_t dropped = 0;; ++dropped) {
        std::string l = joined(left), r = joined(right);
        std::size_t need = l.size() + (r.empty() ? 0 : r.size() + (l.empty() ? 0 : 2));
        if (need <= static_cast<std::size_t>(width) || dropped == drop_order.size()) {
            if (need > static_cast<std::size_t>(width)) return util::fit_middle(joined({l, r}), width);
            return l + std::string(static_cast<std::size_t>(width) - l.size() - r.size(), ' ') + r;
        }
        drop_order[dropped]->clear();
    }
}

}  // namespace

StatusTexts status_texts(panels::Directory& panel, int width, int rows) {
    StatusTexts texts;
    panels::FileEntry* entry = panel.getNth(panel.cursor());
    std::string size, exact, date;
    if (entry) {
        texts.name = name_text(panel, *entry);
        size = size_piece(*entry);
        exact = exact_piece(*entry);
        if (entry->modified().local.month != 0) date = util::full_date_text(entry->modified().local);
    }
    std::string totals = totals_piece(panel), room = free_piece(panel);
    if (rows >= 2) {
        std::vector<std::string> left{size, exact, date}, right{totals, room};
        texts.facts = laid_out(left, right, width, {&left[1], &right[1], &right[0], &left[2]});
        texts.name = util::fit_middle(texts.name, width);
        return texts;
    }
    // One row: the name first, then what fits of its size and time.
    std::vector<std::string> left{texts.name}, right{size, date};
    texts.name = laid_out(left, right, width, {&right[1], &right[0]});
    return texts;
}

void StatusLine::refresh(AppState& state, bool force) {
    screen::Window* window = state.status_window.get();
    panels::Directory* panel = state.active();
    if (!window || !window->text() || !panel) return;
    int width = window->width(), rows = window->height();
    if (!force && panel == panel_ && panel->changes() == changes_ && width == width_ && rows == rows_ &&
        window == window_)
        return;
    panel_ = panel;
    changes_ = panel->changes();
    width_ = width;
    rows_ = rows;
    window_ = window;
    StatusTexts texts = status_texts(*panel, width, rows);
    screen::TextWindow* text = window->text();
    screen::ScreenUpdate update;
    screen::win_set_immediate(text, false);
    screen::win_clear(text);
    screen::win_move(text, 0, 0);
    screen::win_write_span(text, texts.name.data(), static_cast<int>(std::min<std::size_t>(texts.name.size(), 4096)));
    if (rows >= 2) {
        screen::win_move(text, 0, 1);
        screen::win_write_span(text, texts.facts.data(), static_cast<int>(std::min<std::size_t>(texts.facts.size(), 4096)));
    }
    screen::win_set_immediate(text, true);
}

}  // namespace app
