// Shared pieces of the panel tests: generated directories, an open
// in-memory screen with a panel window, and readers of what a panel holds.
#pragma once

#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "panels/directory.h"
#include "screen/window_handle.h"
#include "tests/screen/screen_fixture.h"
#include "tests/support/lisp_fixture.h"

namespace paneltests {

// A temporary directory (system encoding), removed with its contents.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string at(const std::string& relative) const { return path_ + "/" + relative; }
    // A file of size bytes (sparse), modified at mtime when mtime >= 0.
    void file(const std::string& relative, long long size = 0, std::time_t mtime = -1) const;
    void directory(const std::string& relative) const;

private:
    std::string path_;
};

// The process's current directory, put back when the object goes (panels
// make their directory the current one when activated).
class CwdGuard {
public:
    CwdGuard();
    ~CwdGuard();
    CwdGuard(const CwdGuard&) = delete;
    CwdGuard& operator=(const CwdGuard&) = delete;

private:
    std::string saved_;
};

// A shown panel window on an open 40 x 25 in-memory screen: rows 0..20 of
// the screen, so the panel has 20 list rows.
class PanelScreen {
public:
    PanelScreen();
    ~PanelScreen();
    PanelScreen(const PanelScreen&) = delete;
    PanelScreen& operator=(const PanelScreen&) = delete;

    screen::Window* window() { return window_.get(); }
    std::string row(int y) const { return screen_.backend.row_text(y); }
    int attribute(int x, int y) const { return screen_.backend.cell(x, y).attr; }
    const screen::MemoryBackend& backend() const { return screen_.backend; }

    static constexpr int kColumns = 40;
    static constexpr int kWindowRows = 21;

private:
    screen::testing::OpenScreen screen_;
    std::unique_ptr<screen::Window> window_;
};

// An interpreter with captured messages, an open screen and the current
// directory kept.
class PanelLispTest : public testsupport::LispTest {
protected:
    CwdGuard cwd;
    PanelScreen view;
};

std::vector<std::string> names(panels::Directory& panel);
// A row of the window as the panel would paint it: a blank margin, then the
// row text cut to the window's width.
std::string painted(const std::string& line_text);
// The row of an entry as a panel window of PanelScreen's width paints it.
std::string painted_row(const panels::FileEntry& entry);
// The row text of an entry (makeLine over a line of blanks).
std::string line_of(const panels::FileEntry& entry);

}  // namespace paneltests
