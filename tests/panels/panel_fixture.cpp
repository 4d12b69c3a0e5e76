/*
 * Builds real files under a fresh temporary root, holds the working directory across a test, and
 * formats the rows that tests compare with a painted panel. Constructors and destructors cannot
 * return an error, so trouble is reported as a gtest failure. The text of an expected row comes
 * from the entry's own makeRow or makeLine, and painted then adds the margin and the fixed width.
 */
#include "tests/panels/panel_fixture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "tests/support/fixture_tree.h"
#include "util/path.h"

namespace paneltests {

TempDir::TempDir() {
    const char* tmp = std::getenv("TMPDIR");
    std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/wex-panels-XXXXXX";
    // mkdtemp replaces the X's inside name itself, so name is the real path only after success; on
    // failure path_ stays empty.
    if (mkdtemp(name.data())) path_ = name;
    EXPECT_FALSE(path_.empty()) << "mkdtemp failed";
}

TempDir::~TempDir() { testsupport::remove_test_tree(path_); }

void TempDir::file(const std::string& relative, long long size, std::time_t mtime) const {
    std::string name = at(relative);
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // ASSERT_GE returns from this function, so a failed open never reaches ftruncate or close.
    ASSERT_GE(fd, 0) << name;
    EXPECT_EQ(ftruncate(fd, static_cast<off_t>(size)), 0) << name;
    close(fd);
    if (mtime < 0) return;
    const struct timespec times[2] = {{mtime, 0}, {mtime, 0}};
    EXPECT_EQ(utimensat(AT_FDCWD, name.c_str(), times, 0), 0) << name;
}

void TempDir::directory(const std::string& relative) const {
    EXPECT_EQ(mkdir(at(relative).c_str(), 0755), 0) << relative;
}

CwdGuard::CwdGuard() : saved_(util::current_directory()) {}

CwdGuard::~CwdGuard() {
    if (!saved_.empty() && chdir(saved_.c_str()) != 0) ADD_FAILURE() << "cannot return to " << saved_;
}

PanelScreen::PanelScreen() : screen_(kColumns, 25) {
    EXPECT_TRUE(screen_.opened);
    window_ = std::make_unique<screen::Window>(0, 0, kColumns - 1, kWindowRows - 1, 0x07);
    window_->show();
}

PanelScreen::~PanelScreen() {
    // The window is hidden and destroyed here while screen_, a member, is still alive.
    window_->hide();
    window_.reset();
}

std::vector<std::string> names(panels::Directory& panel) {
    std::vector<std::string> all;
    for (int i = 0; i < panel.getNumberOfFiles(); ++i) all.push_back(panel.getNth(i)->getName());
    return all;
}

std::string painted(const std::string& line_text) {
    std::string row = " " + line_text;
    // resize both pads and cuts: a 45-character text keeps its first 39 characters after the
    // margin.
    row.resize(PanelScreen::kColumns, ' ');
    return row;
}

std::string painted_row(const panels::FileEntry& entry) {
    std::string row;
    // The layout gets 39 columns because painted puts one blank in front.
    entry.makeRow(row, panels::row_layout(PanelScreen::kColumns - 1), std::time(nullptr));
    return painted(row);
}

std::string line_of(const panels::FileEntry& entry) {
    std::string line(299, ' ');
    entry.makeLine(line);
    return line;
}

}  // namespace paneltests
