// Writers for archives that no installed tool makes: .lzh (no tool here
// writes them), ZIP with a chosen host and UTF-8 flag and names such as
// "../evil" (zip stores neither), and RAR 4. Stored members only; names are
// the bytes given. Used by the tests and the archive benchmark.
#pragma once

#include <time.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace archivetests {

inline void put16(std::string& out, unsigned value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}
inline void put32(std::string& out, std::uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// The MS-DOS date (high half) and time (low half) of a local time.
inline std::uint32_t dos_stamp(std::time_t when) {
    std::tm t{};
    localtime_r(&when, &t);
    unsigned date = static_cast<unsigned>((t.tm_year - 80) << 9 | (t.tm_mon + 1) << 5 | t.tm_mday);
    unsigned time = static_cast<unsigned>(t.tm_hour << 11 | t.tm_min << 5 | t.tm_sec / 2);
    return date << 16 | time;
}

struct Member {
    std::string name;  // bytes as stored
    std::string data;
    bool directory = false;
    bool utf8 = false;  // ZIP: the name carries the UTF-8 flag
};

// CRC-32 (ZIP) and CRC-16 (LHA, polynomial 0xA001), bit by bit: the test
// archives are tiny.
inline std::uint32_t crc32(const std::string& data) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : data) {
        crc ^= byte;
        for (int i = 0; i < 8; ++i) crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}
inline unsigned crc16(const std::string& data) {
    unsigned crc = 0;
    for (unsigned char byte : data) {
        crc ^= byte;
        for (int i = 0; i < 8; ++i) crc = crc & 1 ? (crc >> 1) ^ 0xA001u : crc >> 1;
    }
    return crc;
}

// The host a ZIP archive says it was made on: MS-DOS (FAT, DOS attribute
// bits) or Unix (permission bits).
enum class ZipHost { Fat = 0, Unix = 3 };

// A ZIP archive of stored members, names taken as they are; flags 0x800
// marks every name as UTF-8, Member::utf8 one name.
inline std::string zip_archive(const std::vector<Member>& members, std::time_t when, unsigned flags = 0,
                               const std::string& comment = "", ZipHost host = ZipHost::Unix) {
    std::string out, directory;
    for (const Member& m : members) {
        std::uint32_t offset = static_cast<std::uint32_t>(out.size());
        std::string common;
        put16(common, 20);                 // version needed
        put16(common, flags | (m.utf8 ? 0x800u : 0u));
        put16(common, 0);                  // stored
        put32(common, dos_stamp(when));    // time, date
        put32(common, crc32(m.data));
        put32(common, static_cast<std::uint32_t>(m.data.size()));
        put32(common, static_cast<std::uint32_t>(m.data.size()));
        put16(common, static_cast<unsigned>(m.name.size()));
        put16(common, 0);                  // extra length
        out += std::string("PK\3\4", 4) + common + m.name + m.data;
        directory += std::string("PK\1\2", 4);
        put16(directory, static_cast<unsigned>(host) << 8 | 20);  // made by
        directory += common;
        put16(directory, 0);               // comment length
        put16(directory, 0);               // disk
        put16(directory, 0);               // internal attributes
        if (host == ZipHost::Unix) put32(directory, (m.directory ? 040755u : 0100644u) << 16);
        else put32(directory, m.directory ? 0x10u : 0x20u);
        put32(directory, offset);
        directory += m.name;
    }
    std::uint32_t start = static_cast<std::uint32_t>(out.size());
    out += directory;
    out += std::string("PK\5\6", 4);
    put32(out, 0);
    put16(out, static_cast<unsigned>(members.size()));
    put16(out, static_cast<unsigned>(members.size()));
    put32(out, static_cast<std::uint32_t>(directory.size()));
    put32(out, start);
    put16(out, static_cast<unsigned>(comment.size()));
    return out + comment;
}

// One -lh0- (stored) or -lhd- (directory) member with a level 0, 1 or 2
// header. Levels 0 and 1 store the name as given ('\\' separators the DOS
// way, or '/'); level 2 splits it at '/' into directory (0xFF separators)
// and file name. os: the system the header says made it (levels 1 and 2).
inline std::string lzh_member(const Member& m, int level, std::time_t when, char os = 'U') {
    const char* method = m.directory ? "-lhd-" : "-lh0-";
    std::uint32_t size = static_cast<std::uint32_t>(m.data.size());
    std::string h;
    if (level < 2) {
        h += method;
        put32(h, size);  // packed (no extended headers follow the level 1 base header)
        put32(h, size);
        put32(h, dos_stamp(when));
        h += static_cast<char>(0x20);
        h += static_cast<char>(level);
        h += static_cast<char>(m.name.size());
        h += m.name;
        put16(h, crc16(m.data));
        if (level == 1) {
            h += os;
            put16(h, 0);  // no extended header
        }
        unsigned sum = 0;
        for (unsigned char c : h) sum += c;
        return std::string(1, static_cast<char>(h.size())) + static_cast<char>(sum & 0xFF) + h + m.data;
    }
    std::size_t slash = m.name.rfind('/', m.name.size() > 1 ? m.name.size() - 2 : 0);
    std::string file = slash == std::string::npos ? m.name : m.name.substr(slash + 1);
    std::string dir = slash == std::string::npos ? "" : m.name.substr(0, slash + 1);
    if (m.directory) {
        dir = m.name;
        file.clear();
    }
    // The common header comes first: it holds the CRC of the whole header,
    // filled in at the end.
    std::string ext;
    put16(ext, 5);
    ext += '\x00';
    put16(ext, 0);
    put16(ext, static_cast<unsigned>(3 + file.size()));
    ext += '\x01';
    ext += file;
    if (!dir.empty()) {
        std::string stored = dir;
        for (char& c : stored)
            if (c == '/') c = '\xFF';
        put16(ext, static_cast<unsigned>(3 + stored.size()));
        ext += '\x02';
        ext += stored;
    }
    put16(h, 0);  // total header size, set below
    h += method;
    put32(h, size);
    put32(h, size);
    put32(h, static_cast<std::uint32_t>(when));
    h += static_cast<char>(0x20);
    h += static_cast<char>(2);
    put16(h, crc16(m.data));
    h += os;
    std::size_t crc_at = h.size() + 3;
    h += ext;
    put16(h, 0);  // end of extended headers
    h[0] = static_cast<char>(h.size() & 0xFF);
    h[1] = static_cast<char>(h.size() >> 8);
    unsigned header_crc = crc16(h);
    h[crc_at] = static_cast<char>(header_crc & 0xFF);
    h[crc_at + 1] = static_cast<char>(header_crc >> 8);
    return h + m.data;
}

inline std::string lzh_archive(const std::vector<Member>& members, int level, std::time_t when, char os = 'U') {
    std::string out;
    for (const Member& m : members) out += lzh_member(m, level, when, os);
    return out + '\0';
}

// A RAR 4 archive of stored members with names in the bytes given (no
// Unicode form), made on MS-DOS. Each header's CRC is the low half of the
// CRC-32 of the header after the CRC field.
inline std::string rar_archive(const std::vector<Member>& members, std::time_t when) {
    auto block = [](unsigned type, unsigned flags, const std::string& body) {
        std::string h;
        h += static_cast<char>(type);
        put16(h, flags);
        put16(h, static_cast<unsigned>(7 + body.size()));
        h += body;
        std::string out;
        put16(out, crc32(h) & 0xFFFF);
        return out + h;
    };
    std::string archive_header;
    put16(archive_header, 0);
    put32(archive_header, 0);
    std::string out = std::string("Rar!\x1a\x07\x00", 7) + block(0x73, 0, archive_header);
    for (const Member& m : members) {
        std::string body;
        put32(body, static_cast<std::uint32_t>(m.data.size()));  // packed
        put32(body, static_cast<std::uint32_t>(m.data.size()));
        body += '\0';  // MS-DOS
        put32(body, crc32(m.data));
        put32(body, dos_stamp(when));
        body += static_cast<char>(20);    // version needed
        body += static_cast<char>(0x30);  // stored
        put16(body, static_cast<unsigned>(m.name.size()));
        put32(body, m.directory ? 0x10u : 0x20u);
        body += m.name;
        out += block(0x74, m.directory ? 0x80E0u : 0x8000u, body) + m.data;
    }
    return out + block(0x7B, 0x4000, "");
}

}  // namespace archivetests
