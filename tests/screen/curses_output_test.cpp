// The terminal back end's output as the terminal receives it. The output
// goes to a packet socket, where every write() arrives as a message of its
// own, so the writes of one update can be counted: each one wakes the
// terminal (or the multiplexer) to parse and draw what it got so far.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <clocale>
#include <random>
#include <string>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "screen/curses_backend.h"
#include "screen/glyph_row.h"
#include "tests/screen/test_terminal.h"
#include "util/dbcs.h"

namespace screen {
namespace {

struct Received {
    int messages = 0;
    std::string bytes;
};

// Messages waiting on the socket, taken and counted.
Received take_received(int socket) {
    char buffer[65536];
    Received received;
    for (ssize_t length; (length = recv(socket, buffer, sizeof buffer, MSG_DONTWAIT)) > 0;) {
        ++received.messages;
        received.bytes.append(buffer, static_cast<std::size_t>(length));
    }
    return received;
}

int take_messages(int socket) { return take_received(socket).messages; }

// Each row: a name in one colour, a gap, and a size in another, the way a
// panel looks. The gaps make curses move the cursor within every row.
void draw_rows(CursesBackend& backend, int columns, int rows, int round) {
    for (int y = 0; y < rows; ++y) {
        std::string name = "entry-" + std::to_string(y * 7 + round);
        std::string size = std::to_string(y * 1031 + round);
        for (std::size_t i = 0; i < name.size() && static_cast<int>(i) + 1 < columns; ++i) {
            Cell cell{static_cast<unsigned char>(name[i]), static_cast<unsigned char>(0x0B + (y % 3))};
            backend.write_cells(&cell, 1 + static_cast<int>(i), y, 1);
        }
        for (std::size_t i = 0; i < size.size(); ++i) {
            int x = columns / 2 + static_cast<int>(i);
            if (x >= columns) break;
            Cell cell{static_cast<unsigned char>(size[i]), 0x1E};
            backend.write_cells(&cell, x, y, 1);
        }
    }
}

class CursesOutput : public testing::Test {
protected:
    void SetUp() override {
        int ends[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends), 0);
        out_ = fdopen(ends[0], "w");
        terminal_end_ = ends[1];
        ASSERT_EQ(openpty(&pty_master_, &pty_slave_, nullptr, nullptr, nullptr), 0);
        in_ = fdopen(pty_slave_, "r");
        ASSERT_TRUE(out_ && in_);
    }
    void TearDown() override {
        backend_.close();
        if (out_) std::fclose(out_);
        if (in_) std::fclose(in_);
        if (pty_master_ >= 0) ::close(pty_master_);
        if (terminal_end_ >= 0) ::close(terminal_end_);
    }

    CursesBackend backend_;
    std::FILE* out_ = nullptr;
    std::FILE* in_ = nullptr;
    int terminal_end_ = -1;
    int pty_master_ = -1;
    int pty_slave_ = -1;
};

TEST_F(CursesOutput, EveryUpdateReachesTheTerminalInAFewWrites) {
    ASSERT_TRUE(backend_.open(out_, in_, "xterm-256color"));
    take_messages(terminal_end_);
    ScreenSize size = backend_.size();
    ASSERT_GE(size.rows, 10);

    // The first picture and a second one over it, where every row changes.
    for (int round = 0; round < 2; ++round) {
        draw_rows(backend_, size.columns, size.rows, round);
        backend_.flush();
        int writes = take_messages(terminal_end_);
        EXPECT_GT(writes, 0) << "round " << round;
        EXPECT_LE(writes, 4) << "round " << round << ": " << size.rows << " rows took " << writes << " writes";
    }
}

// tmux's terminal type has no background colour erase: clearing to a
// colour takes a row of blanks per row. The first picture is drawn once,
// not over a screen of blanks written first.
TEST_F(CursesOutput, TheFirstPictureIsDrawnOnce) {
    ASSERT_TRUE(backend_.open(out_, in_, "tmux-256color"));
    take_received(terminal_end_);
    ScreenSize size = backend_.size();
    ASSERT_GE(size.rows, 10);

    for (int y = 0; y < size.rows; ++y) backend_.write_nchar(' ', 0x07, 0, y, size.columns);
    draw_rows(backend_, size.columns, size.rows, 0);
    backend_.flush();
    std::string picture = take_received(terminal_end_).bytes;
    EXPECT_NE(picture.find("entry-0"), std::string::npos);
    EXPECT_EQ(picture.find(std::string(static_cast<std::size_t>(size.columns), ' ')), std::string::npos)
        << "a row of blanks was written";
}

// Only the cells that changed are sent, each changed run widened to whole
// characters; after every flush the terminal must still show each row as
// its whole layout has it. Runs of ASCII, double-byte characters, halves
// cut by a run's edge and overwritten halves of earlier pairs, in colours;
// written whole, through a mask, or as fills over several rows.
TEST_F(CursesOutput, WhatChangedIsSentAndTheTerminalShowsTheWholePicture) {
    std::string previous_locale = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
    ASSERT_TRUE(backend_.open(out_, in_, "xterm-256color"));
    ScreenSize size = backend_.size();
    ASSERT_GE(size.columns, 20);
    const int columns = size.columns, rows = std::min(size.rows, 6);
    TestTerminal terminal(size.columns, size.rows);
    // 0x88 0x9F and 0x88 0xA0 are two kanji; 0x88 alone is half of one.
    const unsigned char bytes[] = {'a', 'b', ' ', '-', 0x88, 0x9F, 0x88, 0xA0};
    const unsigned char attrs[] = {0x07, 0x1E, 0x70, 0x4F};
    std::mt19937 random(11);
    std::vector<Cell> cells(static_cast<std::size_t>(columns * rows));
    std::vector<CellKind> kinds(cells.size(), CellKind::Single);
    for (int y = 0; y < rows; ++y) backend_.write_cells(&cells[static_cast<std::size_t>(y * columns)], 0, y, columns);

    for (int round = 0; round < 300; ++round) {
        for (int writes = 1 + static_cast<int>(random() % 4); writes > 0; --writes) {
            int y = static_cast<int>(random() % static_cast<unsigned>(rows));
            int n = 1 + static_cast<int>(random() % 6);
            int x = static_cast<int>(random() % static_cast<unsigned>(columns - n + 1));
            std::vector<Cell> run(static_cast<std::size_t>(n));
            for (Cell& cell : run) cell = Cell{bytes[random() % sizeof bytes], attrs[random() % 4]};
            std::size_t at = static_cast<std::size_t>(y * columns + x);
            std::vector<CellKind> run_kinds(run.size());
            scan_kinds(run.data(), n, run_kinds.data());
            switch (random() % 3) {
            case 0:  // a run of a window's row
                std::copy(run.begin(), run.end(), cells.begin() + static_cast<std::ptrdiff_t>(at));
                std::copy(run_kinds.begin(), run_kinds.end(), kinds.begin() + static_cast<std::ptrdiff_t>(at));
                backend_.write_cells(run.data(), run_kinds.data(), x, y, n);
                break;
            case 1: {  // the same where another window covers some of it
                std::vector<unsigned char> mask(run.size());
                for (std::size_t i = 0; i < run.size(); ++i) {
                    mask[i] = random() % 3 != 0;
                    if (!mask[i]) continue;
                    cells[at + i] = run[i];
                    kinds[at + i] = run_kinds[i];
                }
                backend_.write_masked(run.data(), run_kinds.data(), mask.data(), x, y, n);
                break;
            }
            default: {  // a fill that may go on into the next rows
                std::size_t count = std::min(cells.size() - at, static_cast<std::size_t>(random() % (2 * columns)) + 1);
                std::fill_n(cells.begin() + static_cast<std::ptrdiff_t>(at), count, run[0]);
                std::fill_n(kinds.begin() + static_cast<std::ptrdiff_t>(at), count,
                            util::is_lead_byte(run[0].ch) ? CellKind::Lone : CellKind::Single);
                backend_.write_nchar(run[0].ch, run[0].attr, x, y, static_cast<int>(count));
            }
            }
        }
        backend_.flush();
        terminal.feed(take_received(terminal_end_).bytes);
        std::vector<std::vector<Glyph>> picture(static_cast<std::size_t>(size.rows));
        for (int y = 0; y < rows; ++y) {
            std::size_t at = static_cast<std::size_t>(y * columns);
            layout_row(&cells[at], &kinds[at], columns, picture[static_cast<std::size_t>(y)]);
        }
        expect_shows(terminal, picture, round);
        if (testing::Test::HasFatalFailure()) break;
    }

    // Cells written again as they are cost nothing.
    for (int y = 0; y < rows; ++y) {
        std::size_t at = static_cast<std::size_t>(y * columns);
        backend_.write_cells(&cells[at], &kinds[at], 0, y, columns);
    }
    backend_.flush();
    std::string unchanged = take_received(terminal_end_).bytes;
    EXPECT_EQ(unchanged.find_first_of("ab-"), std::string::npos) << "unchanged cells were sent again";
    std::setlocale(LC_ALL, previous_locale.c_str());
}

// A terminal whose output another program left non-blocking still gets
// the whole picture, however slowly it reads.
TEST(CursesOutputNonBlocking, AFullTerminalIsWaitedFor) {
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    int small = 4096;
    setsockopt(ends[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    fcntl(ends[0], F_SETFL, fcntl(ends[0], F_GETFL) | O_NONBLOCK);
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    std::FILE* out = fdopen(ends[0], "w");
    std::FILE* in = fdopen(slave, "r");
    ASSERT_TRUE(out && in);

    std::string received;
    std::thread reader([&received, terminal = ends[1]] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        char buffer[512];  // a slow reader: small bites
        pollfd ready{terminal, POLLIN, 0};
        while (poll(&ready, 1, 500) > 0) {
            ssize_t n = read(terminal, buffer, sizeof buffer);
            if (n <= 0) break;
            received.append(buffer, static_cast<std::size_t>(n));
        }
    });
    int rows = 0;
    {
        // A picture several times the socket's buffer.
        setenv("LINES", "60", 1);
        setenv("COLUMNS", "200", 1);
        CursesBackend backend;
        bool opened = backend.open(out, in, "xterm-256color");
        unsetenv("LINES");
        unsetenv("COLUMNS");
        ASSERT_TRUE(opened);
        ScreenSize size = backend.size();
        rows = size.rows;
        for (int y = 0; y < size.rows; ++y) backend.write_nchar('#', 0x1E, 0, y, size.columns);
        draw_rows(backend, size.columns, size.rows, 0);
        backend.flush();
        backend.close();
    }
    reader.join();
    std::string last_row = "entry-" + std::to_string((rows - 1) * 7);
    EXPECT_NE(received.find(last_row), std::string::npos) << received.size() << " bytes arrived";
    EXPECT_NE(received.find("\x1b[?1049l"), std::string::npos) << "the full screen was left";
    std::fclose(out);
    std::fclose(in);
    ::close(master);
    ::close(ends[1]);
}

// What reaches a pseudo-terminal's other end, read until it stays quiet.
std::string drain(int master) {
    std::string bytes;
    char buffer[4096];
    pollfd ready{master, POLLIN, 0};
    while (poll(&ready, 1, 100) > 0) {
        ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

// A pseudo-terminal of 100 x 30: the back end writes to and reads from its
// terminal end, the test reads what arrives at the other.
class SizedTerminal {
public:
    SizedTerminal() {
        size_.ws_row = 30;
        size_.ws_col = 100;
        int slave = -1;
        if (openpty(&master_, &slave, nullptr, nullptr, &size_) != 0) return;
        out_ = fdopen(dup(slave), "w");
        in_ = fdopen(slave, "r");
    }
    ~SizedTerminal() {
        if (out_) std::fclose(out_);
        if (in_) std::fclose(in_);
        if (master_ >= 0) ::close(master_);
    }
    SizedTerminal(const SizedTerminal&) = delete;
    SizedTerminal& operator=(const SizedTerminal&) = delete;

    bool ok() const { return out_ && in_; }
    std::FILE* out() const { return out_; }
    std::FILE* in() const { return in_; }
    std::string received() const { return drain(master_); }
    bool resize(int columns) {
        size_.ws_col = static_cast<unsigned short>(columns);
        return ioctl(master_, TIOCSWINSZ, &size_) == 0;
    }

private:
    winsize size_{};
    int master_ = -1;
    std::FILE* out_ = nullptr;
    std::FILE* in_ = nullptr;
};

// Curses is started one column wide where the terminal reports its size;
// the picture still takes the whole width, found as curses finds it
// (COLUMNS overrides what the terminal reports), the terminal is set up as
// for the full width, and the environment is left as it was.
TEST(CursesSize, ATerminalThatReportsItsSizeIsDrawnAtItsWholeWidth) {
    struct Case {
        const char* columns_variable;  // nullptr: unset
        int width;
    };
    const Case cases[] = {{nullptr, 100}, {"77", 77}, {"wide", 100}};
    for (const Case& c : cases) {
        if (c.columns_variable) setenv("COLUMNS", c.columns_variable, 1);
        else unsetenv("COLUMNS");
        SizedTerminal terminal;
        ASSERT_TRUE(terminal.ok());
        CursesBackend backend;
        ASSERT_TRUE(backend.open(terminal.out(), terminal.in(), "xterm-256color"));
        const char* after = std::getenv("COLUMNS");
        EXPECT_EQ(after ? std::string(after) : "unset", c.columns_variable ? c.columns_variable : "unset");
        EXPECT_EQ(backend.size().columns, c.width) << c.columns_variable;
        EXPECT_EQ(backend.size().rows, 30);
        EXPECT_NE(terminal.received().find("\x1b[1;30r"), std::string::npos)
            << "the scrolling region is the whole screen";

        Cell last{'Z', 0x07};
        backend.write_cells(&last, c.width - 1, 0, 1);
        backend.flush();
        EXPECT_NE(terminal.received().find('Z'), std::string::npos) << "the last column was not drawn";
        backend.close();
    }
    unsetenv("COLUMNS");
}

// After a resize the picture follows the terminal's new width, which
// curses learns then.
TEST(CursesSize, AResizedTerminalIsDrawnAtItsNewWidth) {
    unsetenv("COLUMNS");
    SizedTerminal terminal;
    ASSERT_TRUE(terminal.ok());
    CursesBackend backend;
    ASSERT_TRUE(backend.open(terminal.out(), terminal.in(), "xterm-256color"));
    backend.flush();
    terminal.received();

    ASSERT_TRUE(terminal.resize(60));
    raise(SIGWINCH);  // the terminal's own would go to its foreground job
    EXPECT_EQ(backend.next_key(false), kResizeKey) << "the program is told, to lay the screen out again";
    EXPECT_EQ(backend.next_key(false), kNoKey);
    Cell inside{'R', 0x07}, beyond{'Q', 0x07};
    backend.write_cells(&inside, 59, 0, 1);
    backend.write_cells(&beyond, 70, 0, 1);
    backend.flush();
    std::string bytes = terminal.received();
    EXPECT_NE(bytes.find('R'), std::string::npos);
    EXPECT_EQ(bytes.find('Q'), std::string::npos) << "drawn beyond the terminal's new width";
    backend.close();
}

}  // namespace
}  // namespace screen
