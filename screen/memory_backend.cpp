/*
 * Keeps the screen as two parallel row-major arrays, cells and cell kinds, which the write
 * functions update together so that shown_row can tell a whole pair from a lone half. A span that
 * does not fit its row is dropped whole, except in write_nchar, which runs on into the next rows.
 * Writes mark output as pending and the next flush counts it as one frame. Keys wait in a queue
 * that the read functions empty from the front.
 */
#include "screen/memory_backend.h"

#include <algorithm>
#include <cstdio>

#include "util/dbcs.h"

namespace screen {

// The initializers depend on the order in which the members are declared: the sizes come first,
// then the cells, then the kinds, which take their count from the cells.
MemoryBackend::MemoryBackend(int columns, int rows)
    : columns_(std::max(columns, 0)),
      rows_(std::max(rows, 0)),
      display_size_{columns_, rows_},
      cells_(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_)),
      kinds_(cells_.size(), CellKind::Single) {}

// Discards the old contents rather than copying them. display_size_ stays as it is, so
// current_size and size can differ.
void MemoryBackend::resize(ScreenSize size) {
    columns_ = std::max(size.columns, 0);
    rows_ = std::max(size.rows, 0);
    cells_.assign(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_), Cell{});
    kinds_.assign(cells_.size(), CellKind::Single);
    cursor_ = CursorPosition{};
    ++full_redraws_;
}

// Changes only what current_size reports; the cells keep their size until resize. The resize key
// queues behind keys already waiting.
void MemoryBackend::set_display_size(ScreenSize size, bool announce) {
    display_size_ = size;
    if (announce) keys_.push_back(kResizeKey);
}

bool MemoryBackend::in_range(int x, int y, int n) const {
    // Comparing n with columns_ - x avoids the sum x + n, which could overflow. With 80 columns
    // and x = 78, n may be 1 or 2.
    return n >= 1 && x >= 0 && y >= 0 && y < rows_ && x < columns_ && n <= columns_ - x;
}

void MemoryBackend::read_cells(Cell* dest, int x, int y, int n) {
    if (!in_range(x, y, n)) return;
    std::copy_n(at(x, y), n, dest);
}

void MemoryBackend::write_cells(const Cell* src, const CellKind* kinds, int x, int y, int n) {
    if (!in_range(x, y, n)) return;
    std::copy_n(src, n, at(x, y));
    CellKind* kind = &kinds_[static_cast<std::size_t>(y * columns_ + x)];
    if (kinds) std::copy_n(kinds, n, kind);
    else scan_kinds(src, n, kind);
    cells_written_ += n;
    pending_ = true;
}

void MemoryBackend::write_masked(const Cell* src, const CellKind* kinds, const unsigned char* mask, int x, int y,
                                 int n) {
    if (!in_range(x, y, n)) return;
    std::vector<CellKind> scanned;
    if (!kinds) {
        scanned.resize(static_cast<std::size_t>(n));
        // The scan takes in the masked cells too, since a half is known by its neighbour.
        scan_kinds(src, n, scanned.data());
        kinds = scanned.data();
    }
    Cell* row = at(x, y);
    CellKind* kind = &kinds_[static_cast<std::size_t>(y * columns_ + x)];
    for (int i = 0; i < n; ++i) {
        if (!mask[i]) continue;
        row[i] = src[i];
        kind[i] = kinds[i];
        ++cells_written_;
        // Set only for a cell really written, so a fully masked write adds no frame.
        pending_ = true;
    }
}

void MemoryBackend::write_nchar(unsigned char ch, unsigned char attr, int x, int y, int n) {
    if (n < 1 || x < 0 || y < 0 || x >= columns_ || y >= rows_) return;
    // Row-major from (x, y), stopping at the end of the screen.
    std::size_t start = static_cast<std::size_t>(y * columns_ + x);
    // On an 80 by 25 screen, start (70, 24) is cell 1990 of 2000, so n = 20 writes 10 cells.
    std::size_t count = std::min(static_cast<std::size_t>(n), cells_.size() - start);
    std::fill_n(cells_.begin() + static_cast<std::ptrdiff_t>(start), count, Cell{ch, attr});
    // A run of one repeated lead byte holds no pairs, so each of its cells is a lone half.
    std::fill_n(kinds_.begin() + static_cast<std::ptrdiff_t>(start), count,
                util::is_lead_byte(ch) ? CellKind::Lone : CellKind::Single);
    cells_written_ += static_cast<long>(count);
    pending_ = true;
}

void MemoryBackend::set_cursor_shape(CursorShape shape) {
    shape_ = shape;
    // Setting a shape is also what shows the cursor again after hide_cursor.
    cursor_visible_ = true;
}

void MemoryBackend::set_cursor_position(int x, int y) {
    if (x < 0 || y < 0 || x >= columns_ || y >= rows_) return;
    cursor_ = CursorPosition{x, y};
}

void MemoryBackend::flush() {
    ++flushes_;
    // Two flushes after one write count as two flushes but one frame.
    if (pending_) ++frames_;
    pending_ = false;
}

int MemoryBackend::next_key_within(int) {
    ++timed_reads_;
    // Checked before next_key, so an empty queue gives kTimedOut and not kNoKey.
    if (keys_.empty()) return kTimedOut;
    return next_key(false);
}

int MemoryBackend::next_key(bool wait) {
    if (keys_.empty()) {
        if (wait) ++starved_reads_;
        return kNoKey;
    }
    int key = keys_.front();
    keys_.pop_front();
    return key;
}

void MemoryBackend::push_keys(std::initializer_list<int> keys) {
    for (int key : keys) keys_.push_back(key);
}

void MemoryBackend::push_text(std::string_view bytes) {
    // The cast keeps bytes from 0x80 up positive; as a signed char, 0x82 would become key -126.
    for (char c : bytes) keys_.push_back(static_cast<unsigned char>(c));
}

const Cell& MemoryBackend::cell(int x, int y) const {
    // Static, so the returned reference stays valid after the call.
    static const Cell outside{0, 0};
    if (x < 0 || y < 0 || x >= columns_ || y >= rows_) return outside;
    return cells_[static_cast<std::size_t>(y * columns_ + x)];
}

std::string MemoryBackend::row_text(int y) const {
    std::string text;
    for (int x = 0; x < columns_; ++x) text += static_cast<char>(cell(x, y).ch);
    return text;
}

std::string MemoryBackend::shown_row(int y) const {
    std::string text;
    for (int x = 0; x < columns_; ++x) {
        std::size_t at = static_cast<std::size_t>(y * columns_ + x);
        CellKind kind = kinds_[at];
        // The column checks keep a lead in the last column from pairing with the first cell of the
        // next row.
        bool paired = (kind == CellKind::Lead && x + 1 < columns_ && kinds_[at + 1] == CellKind::Trail) ||
                      (kind == CellKind::Trail && x > 0 && kinds_[at - 1] == CellKind::Lead);
        bool shown = kind == CellKind::Single ? !util::is_lead_byte(cells_[at].ch) : paired;
        text += shown ? static_cast<char>(cells_[at].ch) : '?';
    }
    return text;
}

std::string MemoryBackend::dump() const {
    std::string text;
    for (int y = 0; y < rows_; ++y) text += row_text(y) + "\n";
    return text;
}

std::string MemoryBackend::attribute_dump() const {
    std::string text;
    char hex[3];
    for (int y = 0; y < rows_; ++y) {
        for (int x = 0; x < columns_; ++x) {
            std::snprintf(hex, sizeof hex, "%02x", cell(x, y).attr);
            text += hex;
        }
        text += '\n';
    }
    return text;
}

// Sets up a screen without counting it as output: cells_written_ and pending_ do not change. Text
// beyond the screen is ignored.
void MemoryBackend::fill(const std::vector<std::string>& lines, unsigned char attr) {
    for (int y = 0; y < rows_; ++y) {
        for (int x = 0; x < columns_; ++x) {
            const std::string* line = static_cast<std::size_t>(y) < lines.size() ? &lines[static_cast<std::size_t>(y)] : nullptr;
            unsigned char ch = line && static_cast<std::size_t>(x) < line->size()
                                   ? static_cast<unsigned char>((*line)[static_cast<std::size_t>(x)])
                                   : ' ';
            *at(x, y) = Cell{ch, attr};
        }
    }
}

}  // namespace screen
