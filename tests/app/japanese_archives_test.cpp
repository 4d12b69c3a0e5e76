// Japanese archives with the default wex.ini: LZH of header levels 0, 1
// and 2, ZIP made on a DOS host, on a Unix host and with UTF-8-flagged
// names beside code page 932 ones, and RAR, each built here with names no
// Linux tool would store (0x5C trail bytes, half-width katakana, NEC row
// 13, a duplicate code). For every member: the panel shows its name,
// get-name-on-cursor extracts a file with its content, and F5 copies it out
// under its name.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "lisp/cell.h"
#include "lisp/interpreter.h"
#include "screen/keys.h"
#include "tests/panels/archive_test_support.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/lisp_fixture.h"
#include "tests/support/session_fixture.h"
#include "util/dbcs.h"
#include "util/encoding.h"

namespace {

using archivetests::Member;
using testsupport::cp932;

enum class Format { Lzh0, Lzh1, Lzh2, ZipDos, ZipUnix, ZipFlagged, Rar };

struct ArchiveKind {
    const char* label;
    const char* file;
    Format format;
};

void PrintTo(const ArchiveKind& kind, std::ostream* os) { *os << kind.label; }

// One member: its name as stored, and as the panel shows it (both as
// whole paths).
struct JapaneseMember {
    std::string stored;
    std::string shown;  // internal encoding
    std::string data;
};

bool is_zip(Format format) {
    return format == Format::ZipDos || format == Format::ZipUnix || format == Format::ZipFlagged;
}

// NEC row 13 repeats "because" (81 E6) as 87 9A. 7z gives ZIP names as
// their bytes, which are kept; bsdtar converts LHA and RAR names through
// Unicode, from which the standard code comes back.
const std::string kNecBecause = "\x87\x9A.txt";
const std::string kStandardBecause = "\x81\xE6.txt";

std::vector<JapaneseMember> members_of(Format format) {
    // DOS LHA writes levels 0 and 1 with '\' separators; level 2 keeps the
    // directory apart.
    std::string separator = format == Format::Lzh0 || format == Format::Lzh1 ? "\\" : "/";
    std::vector<JapaneseMember> members = {
        {cp932("日本語のファイル.txt"), cp932("日本語のファイル.txt"), "nihongo no fairu"},
        {cp932("ﾊﾝｶｸ.txt"), cp932("ﾊﾝｶｸ.txt"), "hankaku"},
        {cp932("①∵.txt"), cp932("①∵.txt"), "maru ichi"},
        {kNecBecause, is_zip(format) ? kNecBecause : kStandardBecause, "nec because"},
    };
    // RAR 4 names without a Unicode form lose their 0x5C trail bytes in the
    // archiver (see docs/archives.md): such names are left out for RAR.
    if (format != Format::Rar) {
        members.push_back({cp932("ソフト表示.txt"), cp932("ソフト表示.txt"), "sofuto hyouji"});
        members.push_back({cp932("データ") + separator + cp932("表.txt"), cp932("データ/表.txt"), "deeta hyou"});
    }
    if (format == Format::ZipFlagged) {
        members.push_back({"旗付き.txt", cp932("旗付き.txt"), "flagged"});
        members.push_back({"Grüße.txt", cp932("Grüße.txt"), "flagged, outside code page 932"});
    }
    return members;
}

std::string archive_bytes(Format format, const std::vector<JapaneseMember>& members) {
    std::time_t when = std::time(nullptr) - 400 * 86400;
    std::vector<Member> stored;
    for (const JapaneseMember& m : members) {
        Member member{m.stored, m.data};
        member.utf8 = format == Format::ZipFlagged && util::is_valid_utf8(m.stored) && m.stored != m.shown;
        stored.push_back(member);
    }
    switch (format) {
    case Format::Lzh0: return archivetests::lzh_archive(stored, 0, when);
    case Format::Lzh1: return archivetests::lzh_archive(stored, 1, when, 'M');
    case Format::Lzh2: return archivetests::lzh_archive(stored, 2, when, 'M');
    case Format::ZipDos:
    case Format::ZipFlagged: return archivetests::zip_archive(stored, when, 0, "", archivetests::ZipHost::Fat);
    case Format::ZipUnix: return archivetests::zip_archive(stored, when, 0, "", archivetests::ZipHost::Unix);
    case Format::Rar: return archivetests::rar_archive(stored, when);
    }
    return {};
}

// Internal text as a Lisp string literal: a backslash or quote that is no
// trail byte gets a backslash.
std::string lisp_string(const std::string& internal) {
    std::string out = "\"";
    for (std::size_t i = 0; i < internal.size();) {
        std::size_t length = util::char_length(internal, i);
        if (length == 1 && (internal[i] == '\\' || internal[i] == '"')) out += '\\';
        out.append(internal, i, length);
        i += length;
    }
    return out + "\"";
}

std::vector<std::string> directory_names(const std::string& path) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(path.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

class JapaneseArchives : public testsupport::SessionTest, public ::testing::WithParamInterface<ArchiveKind> {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        util::nls_init();
        ASSERT_NE(lisp::eval_text(*interpreter, "(load \"" WEX_SOURCE_DIR "/wex.ini\")"), nullptr) << messages();
    }
    // Evaluates internal text; the string it gives, or "(none)".
    std::string text_of(const std::string& internal) {
        lisp::Cell* value = lisp::eval_text(*interpreter, internal.c_str());
        return lisp::is_string(value) ? std::string(value->text) : std::string("(none)");
    }
    void go(const std::string& internal_path) { lisp::eval_text(*interpreter, ("(go " + lisp_string(internal_path) + ")").c_str()); }
    std::string cursor_name() {
        panels::Directory* panel = state().active();
        panels::FileEntry* entry = panel ? panel->getNth(panel->cursor()) : nullptr;
        return entry ? entry->getName() : std::string("(none)");
    }

    testsupport::SessionTree tree{{"arc/", "out/"}};
};

TEST_P(JapaneseArchives, EveryMemberShowsExtractsAndCopiesOutUnderItsName) {
    const ArchiveKind& kind = GetParam();
    std::vector<JapaneseMember> members = members_of(kind.format);
    std::string archive = tree.at(std::string("arc/") + kind.file);
    std::string out = tree.at("out");
    ASSERT_TRUE(testsupport::write_file(archive, archive_bytes(kind.format, members)));
    start(tree.at("arc"), out);

    std::vector<std::string> copied;
    for (const JapaneseMember& m : members) {
        SCOPED_TRACE(testsupport::utf8(m.shown));
        std::size_t slash = m.shown.rfind('/');
        std::string directory = slash == std::string::npos ? "" : "/" + m.shown.substr(0, slash);
        std::string base = slash == std::string::npos ? m.shown : m.shown.substr(slash + 1);
        go(archive + directory);
        lisp::eval_text(*interpreter, ("(set-cursor " + lisp_string(base) + ")").c_str());
        ASSERT_EQ(cursor_name(), base) << "the panel shows the member under its name";

        std::string extracted = text_of("(get-name-on-cursor)");
        EXPECT_EQ(testsupport::read_file(util::to_external(extracted)), m.data) << testsupport::utf8(extracted);

        backend.push_key(13);  // the destination offered: the other panel
        app::run_key(*interpreter, state(), *keys, screen::K_F1 + 4);  // F5
        std::string target = out + "/" + util::to_external(base);
        EXPECT_EQ(testsupport::read_file(target), m.data) << target;
        copied.push_back(util::to_external(base));
    }
    std::sort(copied.begin(), copied.end());
    EXPECT_EQ(directory_names(out), copied) << "nothing else arrived";
    EXPECT_EQ(backend.pending_keys(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Formats, JapaneseArchives,
                         ::testing::Values(ArchiveKind{"LzhLevel0", "level0.lzh", Format::Lzh0},
                                           ArchiveKind{"LzhLevel1", "level1.lzh", Format::Lzh1},
                                           ArchiveKind{"LzhLevel2", "level2.LZH", Format::Lzh2},
                                           ArchiveKind{"ZipFromDos", "dos.zip", Format::ZipDos},
                                           ArchiveKind{"ZipFromUnix", "unix.zip", Format::ZipUnix},
                                           ArchiveKind{"ZipWithUtf8Flag", "flagged.zip", Format::ZipFlagged},
                                           ArchiveKind{"Rar", "dos.rar", Format::Rar}),
                         [](const ::testing::TestParamInfo<ArchiveKind>& kind) { return std::string(kind.param.label); });

}  // namespace
