// Directory: one file panel. The entries of one directory in panel order, a
// cursor, a scroll position, selection marks, and the painting of all this
// into the panel's window. Three decisions are asked of the hooks it was
// made with (see panel_hooks.h): the hidden-file filter, the default sort
// type and the colours of each entry.
//
// Entries are kept in a vector: reaching entry i never walks a list, so a
// panel of 100,000 entries stays fast.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "panels/directory_reader.h"
#include "panels/file_entry.h"
#include "panels/panel_hooks.h"

namespace screen {
class Window;
}

namespace panels {

// Sort types (the Lisp constants ST_NAME ... ST_LENGTH).
constexpr int ST_NAME = 0;
constexpr int ST_NAMEIGNORECASE = 1;
constexpr int ST_EXTENSION = 2;
constexpr int ST_TIMESTAMP = 3;
constexpr int ST_LENGTH = 4;

// A panel's order: the sort type, whether it runs backwards, and whether
// the user chose it (a chosen order goes with the side to the directories
// it shows next; otherwise each new panel starts with default-sort-type).
struct SortOrder {
    int type = ST_NAME;
    bool reversed = false;
    bool chosen = false;
};

// What a panel holds, for the status line: ".." is not counted, bytes are
// those of the entries that are no directory.
struct PanelTotals {
    int files = 0;
    int directories = 0;
    std::uint64_t bytes = 0;
    int marked = 0;
    std::uint64_t marked_bytes = 0;
    bool operator==(const PanelTotals&) const = default;
};

class Directory {
public:
    // Reads path (internal encoding, '/' separators) and sorts it by the
    // default sort type, asking hooks. Nothing is painted before setWindow.
    explicit Directory(const std::string& path, PanelHooks& hooks = no_hooks());
    // The same, sorted in the order the side had, when the user chose one.
    Directory(const std::string& path, const SortOrder& order, PanelHooks& hooks = no_hooks());
    // The same from the records of path just listed (list_directory), for
    // two panels that start on one directory: each asks the hooks of every
    // record, as a reading of its own would, but the directory is looked at
    // once (at 100,000 files the start takes half the time; see
    // docs/panels.md).
    Directory(const std::string& path, const std::vector<DirectoryRecord>& records,
              PanelHooks& hooks = no_hooks());
    virtual ~Directory();
    Directory(const Directory&) = delete;
    Directory& operator=(const Directory&) = delete;

    // The panel operations, in the order archive panels override them.
    virtual Directory& add(std::unique_ptr<FileEntry> entry);
    virtual Directory& kill(int index);
    virtual Directory& setWindow(screen::Window* window);
    virtual Directory& redraw();
    virtual Directory& redrawLine(int index);
    virtual FileEntry* getNth(int index);
    virtual Directory& command(int key);
    virtual int isDirectoryOnCursor();
    // Full names: path, a separator when needed, the entry's name. False
    // (and out empty) when there is no such entry.
    virtual bool getNameOnCursor(std::string& out);
    virtual bool getPathOnCursor(std::string& out);
    virtual bool getVNameOnCursor(std::string& out);
    virtual int getMarkIndex(int from);
    virtual int getNumberOfMarked();
    virtual int getNumberOfFiles();
    virtual Directory& getNthFileName(int index, std::string& out);
    virtual Directory& getNthFileNameAttribute(int index, std::string& out, unsigned& attribute);
    virtual const std::string& getPath() const;
    virtual Directory& setActive(int flag);
    virtual int isActive() const;
    virtual Directory& adjustTop();
    virtual int getIndex(const std::string& name);
    virtual FileEntry* find(const std::string& name);
    virtual Directory& sort(int type);
    virtual Directory& nextLine();
    virtual Directory& previousLine();
    virtual Directory& beginningOfBuffer();
    virtual Directory& endOfBuffer();
    virtual Directory& scrollUp();
    virtual Directory& scrollDown();
    virtual Directory& reload();
    virtual Directory& toggleMarkOnCursor();
    virtual int toggleMark(int index);
    virtual Directory& clearMarks();
    virtual Directory& setCursorByName(const char* name);  // null: index 0
    virtual Directory& setCursor(int index);
    virtual Directory& toggleDisplayAll();
    virtual int isArchive() const;

    // Sorts by type (backwards when reversed) as the user's choice.
    Directory& chooseOrder(int type, bool reversed);
    const SortOrder& order() const { return order_; }
    const PanelTotals& totals();
    // Bytes free to the user on the panel's file system; -1 when unknown.
    std::int64_t freeBytes() const { return free_bytes_; }
    // Where an entry that is a link points, as the link says it; empty for
    // no link.
    std::string linkTarget(const FileEntry& entry) const;
    // Changes whenever entries, marks or the cursor change, for whoever
    // shows facts about the panel.
    std::uint64_t changes() const { return changes_; }

    int cursor() const { return cursor_; }
    int top() const { return top_; }
    int rows() const { return rows_; }
    int sortType() const { return order_.type; }
    int showAll() const { return showAll_; }
    screen::Window* window() const { return window_; }
    // True while the panel reads or sorts and so waits for a Lisp hook: a
    // hook must not reload, sort or replace the panel under itself.
    bool busy() const { return busy_ > 0; }

protected:
    // For archive panels: a panel on a path that is not read from disk.
    struct NoRead {};
    Directory(const std::string& path, NoRead, PanelHooks& hooks = no_hooks());

    // Reading steps shared by the constructors and reload: the records of
    // path_ through the hidden-file filter into add, then the cursor kept
    // in range.
    void readEntries();
    void takeEntries(const std::vector<DirectoryRecord>& records);
    void clampCursor();
    // Sets top so that the cursor is in view; true when it was not.
    bool placeTop();
    // The one shape of every cursor move: set, keep in view, repaint.
    void moveCursor(int index);
    // The row of one entry as the window's width lays it out.
    void formatRow(const FileEntry& entry, std::string& row);
    void changed() { ++changes_; }

    PanelHooks& hooks_;  // not owned
    std::vector<std::unique_ptr<FileEntry>> entries_;
    int cursor_ = 1;
    int top_ = 0;
    std::string path_;
    screen::Window* window_ = nullptr;  // not owned
    int active_ = 0;
    int rows_ = 1;
    int showAll_ = 0;
    SortOrder order_;
    int busy_ = 0;  // depth of reading and sorting in progress
    RowLayout layout_;
    PanelTotals totals_;
    bool totals_known_ = false;  // totals_ holds the entries' totals
    std::int64_t free_bytes_ = -1;
    std::uint64_t changes_ = 0;
};

}  // namespace panels
