// An archiver's listing, as wex reads it: the line scanner, then the member
// list the panels show. Compiled once per scanner (WEX_FUZZ_ARCHIVE_TYPE is
// Zip, Lha, Tar or Iso for the types bsdtar alone lists), each with a
// corpus of its archivers' real and DOS-era listings. Besides crashes, overruns and hangs: no member that is
// kept may lead out of the temporary directory, and the kept members are
// strictly in byte order of their shown names.
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "panels/archive_line_parser.h"
#include "panels/archive_member.h"
#include "util/dbcs.h"

namespace {

void check_members(const std::vector<panels::ArchiveMember>& members) {
    std::string_view previous;
    for (const panels::ArchiveMember& member : members) {
        std::string_view shown = member.entry.getName();
        if (shown.empty() || panels::escapes_directory(shown)) __builtin_trap();
        if (!previous.empty() && !(previous < shown)) __builtin_trap();
        previous = shown;
        std::string line;
        member.entry.makeLine(line);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::interpreter();  // the lead-byte table and the encodings
    std::string_view listing(reinterpret_cast<const char*>(data), size);
    std::tm now{};
    now.tm_year = 126;  // 2026-06-15
    now.tm_mon = 5;
    now.tm_mday = 15;
    auto listed = panels::parse_listing(panels::ArchiveType::WEX_FUZZ_ARCHIVE_TYPE, listing, now);
    check_members(panels::make_members(std::move(listed)));
    panels::undo_tar_escapes(listing);
    return 0;
}
