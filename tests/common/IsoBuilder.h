// Builds small ISO 9660 images for tests, and raw CD images from them, with
// every sector where the builder put it so that tests know each file's place.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace quarn::test {

// Files and directories are collected in maps keyed by full path, and building the image is a
// two-step job: sectors are assigned first, then descriptors, directory records and file data are
// written, because a record holds the sector of what it names. The sector lookups report the
// layout of the latest build, so they belong after it. The finished image can be searched for a
// record to damage, or wrapped sector by sector into 2352-byte raw form, with an offset function
// that maps a position in the one to the other.
constexpr uint32_t kIsoSector = 2048;
constexpr uint32_t kRawSector = 2352;

// ISO 9660 stores such a number twice, little-endian and then big-endian: 18 becomes 12 00 00 00
// 00 00 00 12 in hex.
inline void PutBoth32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<uint8_t>(v >> (8 * i));
        p[7 - i] = static_cast<uint8_t>(v >> (8 * i));
    }
}
inline void PutBoth16(uint8_t* p, uint16_t v)
{
    p[0] = p[3] = static_cast<uint8_t>(v);
    p[1] = p[2] = static_cast<uint8_t>(v >> 8);
}

class IsoBuilder {
public:
    // path: "/DATA/TEXTURE/CHECK01.TIM"; directories on the way are made.
    // Files get the version ";1" on the disc.
    void AddFile(const std::string& path, std::vector<uint8_t> data)
    {
        if (path.empty() || path[0] != '/')
            throw std::invalid_argument("absolute path needed");
        // The search starts past the leading slash, so "/DATA/TEXTURE/CHECK01.TIM" makes "/DATA"
        // and "/DATA/TEXTURE" but no directory for the file's own name.
        size_t slash = 0;
        while ((slash = path.find('/', slash + 1)) != std::string::npos)
            m_dirs[path.substr(0, slash)];
        m_dirs["/"];
        // Adding the same path again replaces the earlier bytes.
        m_files[path] = std::move(data);
    }
    void AddDirectory(const std::string& path)
    {
        size_t slash = 0;
        while ((slash = path.find('/', slash + 1)) != std::string::npos)
            m_dirs[path.substr(0, slash)];
        m_dirs[path];
        m_dirs["/"];
    }

    // The image; FileSector and DirSector tell where things went.
    std::vector<uint8_t> Build()
    {
        m_dirs["/"];
        // Directories from sector 18, then the files' data, each on its own sectors.
        uint32_t next = 18;
        // Map order puts the root ahead of other absolute paths, so it lands in sector 18. A
        // directory's length depends on names alone, so it is known before any file has a sector.
        for (auto& [path, dir] : m_dirs) {
            dir.sector = next;
            dir.length = DirectoryBytes(path);
            next += dir.length / kIsoSector;
        }
        for (auto& [path, data] : m_files) {
            m_fileSector[path] = next;
            // Rounds up to whole sectors: 3000 bytes take two. An empty file still takes one, so
            // it does not share its start with the next file.
            next += std::max<uint32_t>(1, static_cast<uint32_t>((data.size() + kIsoSector - 1) / kIsoSector));
        }
        // The zero fill matters: a zero where a record's length byte would be marks the end of the
        // records in a directory sector.
        std::vector<uint8_t> iso(size_t(next) * kIsoSector, 0);
        // The primary volume descriptor, at offsets the standard fixes: the volume's size in
        // sectors at 80, the block size at 128, the root's own directory record at 156.
        uint8_t* pvd = &iso[16 * kIsoSector];
        pvd[0] = 1;
        std::memcpy(pvd + 1, "CD001", 5);
        pvd[6] = 1;
        std::memset(pvd + 8, ' ', 64);
        std::memcpy(pvd + 40, "QUARN_TEST", 10);
        PutBoth32(pvd + 80, next);
        PutBoth16(pvd + 120, 1);
        PutBoth16(pvd + 124, 1);
        PutBoth16(pvd + 128, kIsoSector);
        const Dir& root = m_dirs["/"];
        WriteRecord(pvd + 156, root.sector, root.length, true, std::string(1, '\0'));
        pvd[881] = 1;
        // Type 255 ends the list of volume descriptors.
        uint8_t* term = &iso[17 * kIsoSector];
        term[0] = 255;
        std::memcpy(term + 1, "CD001", 5);
        term[6] = 1;
        for (auto& [path, dir] : m_dirs)
            WriteDirectory(iso, path);
        for (auto& [path, data] : m_files)
            std::copy(data.begin(), data.end(), iso.begin() + size_t(m_fileSector[path]) * kIsoSector);
        return iso;
    }

    // Throws std::out_of_range for a path that has no sector yet, such as a new file added since
    // the last Build.
    uint32_t FileSector(const std::string& path) const { return m_fileSector.at(path); }
    uint32_t DirSector(const std::string& path) const { return m_dirs.at(path).sector; }

private:
    struct Dir {
        uint32_t sector = 0;
        uint32_t length = 0;  // whole sectors
    };
    struct Entry {
        std::string name;  // as recorded
        bool dir;
        std::string path;
    };

    static std::string Parent(const std::string& path)
    {
        const size_t slash = path.rfind('/');
        return slash == 0 ? "/" : path.substr(0, slash);
    }
    static std::string Leaf(const std::string& path) { return path.substr(path.rfind('/') + 1); }
    // 33 fixed bytes and the name, padded to an even total: the 13 characters of "CHECK01.TIM;1"
    // need 46 bytes, and so does a name of 12.
    static size_t RecordBytes(size_t nameLen) { return 33 + nameLen + (nameLen % 2 == 0 ? 1 : 0); }

    std::vector<Entry> EntriesOf(const std::string& dir) const
    {
        std::vector<Entry> out;
        for (auto& [path, d] : m_dirs)
            if (path != "/" && Parent(path) == dir)
                out.push_back({Leaf(path), true, path});
        for (auto& [path, data] : m_files)
            if (Parent(path) == dir)
                out.push_back({Leaf(path) + ";1", false, path});
        // Files and subdirectories are sorted together by recorded name. Sizing and writing a
        // directory both go through this list, so they see the same order.
        std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
        return out;
    }

    // Records never cross a sector; the length is in whole sectors.
    uint32_t DirectoryBytes(const std::string& dir) const
    {
        // 68 bytes are the two 34-byte records for the directory itself and its parent, which open
        // the first sector only.
        uint32_t sectors = 1, used = 68;
        for (const Entry& e : EntriesOf(dir)) {
            const size_t n = RecordBytes(e.name.size());
            if (used + n > kIsoSector) {
                ++sectors;
                used = 0;
            }
            used += static_cast<uint32_t>(n);
        }
        return sectors * kIsoSector;
    }

    // The record's length must fit its first byte, so a name may have at most 221 bytes. `r` must
    // point at zeroed space, as the fields not set here are left alone.
    static void WriteRecord(uint8_t* r, uint32_t sector, uint32_t length, bool dir, const std::string& name)
    {
        r[0] = static_cast<uint8_t>(RecordBytes(name.size()));
        PutBoth32(r + 2, sector);
        PutBoth32(r + 10, length);
        r[18] = 126;  // 2026
        r[19] = 12;
        r[20] = 20;
        r[25] = dir ? 0x02 : 0;
        PutBoth16(r + 28, 1);
        r[32] = static_cast<uint8_t>(name.size());
        std::memcpy(r + 33, name.data(), name.size());
    }

    void WriteDirectory(std::vector<uint8_t>& iso, const std::string& path)
    {
        const Dir& d = m_dirs.at(path);
        const Dir& parent = m_dirs.at(path == "/" ? "/" : Parent(path));
        size_t at = size_t(d.sector) * kIsoSector;
        // The one-byte names 0 and 1 stand for the directory itself and its parent; the root is
        // its own parent.
        WriteRecord(&iso[at], d.sector, d.length, true, std::string(1, '\0'));
        WriteRecord(&iso[at + 34], parent.sector, parent.length, true, std::string(1, '\1'));
        size_t used = 68;
        for (const Entry& e : EntriesOf(path)) {
            const size_t n = RecordBytes(e.name.size());
            // This must break at the same record as DirectoryBytes does, or the directory would
            // run past the sectors reserved for it.
            if (used + n > kIsoSector) {
                at += kIsoSector;
                used = 0;
            }
            if (e.dir)
                WriteRecord(&iso[at + used], m_dirs.at(e.path).sector, m_dirs.at(e.path).length, true, e.name);
            else
                WriteRecord(&iso[at + used], m_fileSector.at(e.path),
                            static_cast<uint32_t>(m_files.at(e.path).size()), false, e.name);
            used += n;
        }
    }

    std::map<std::string, Dir> m_dirs;
    std::map<std::string, std::vector<uint8_t>> m_files;
    std::map<std::string, uint32_t> m_fileSector;
};

// The offset of the directory record named `recorded` ("CHECK01.TIM;1",
// "TEXTURE") in an image built above, for tests that damage it.
inline size_t FindRecord(const std::vector<uint8_t>& iso, const std::string& recorded)
{
    // Directories come before file data, so a real record is met before any look-alike in a file.
    // When two directories hold the same name, the one in the lower sector wins. A length below 34
    // ends a sector's records and keeps the step from being zero.
    for (size_t s = 18 * kIsoSector; s + kIsoSector <= iso.size(); s += kIsoSector)
        for (size_t at = s; at + 34 <= s + kIsoSector && iso[at] >= 34; at += iso[at])
            if (iso[at + 32] == recorded.size() && std::memcmp(&iso[at + 33], recorded.data(), recorded.size()) == 0)
                return at;
    throw std::runtime_error("no record " + recorded);
}

enum class RawMode { Mode1, Mode2Form1 };

// One 2048-byte sector as a raw sector of the given mode, with its sync
// pattern and address; the error codes stay zero.
inline void WrapSector(const uint8_t* user, size_t n, RawMode mode, uint8_t* out)
{
    static const uint8_t sync[12] = {0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0};
    auto bcd = [](uint32_t v) { return static_cast<uint8_t>((v / 10) << 4 | (v % 10)); };
    std::memset(out, 0, kRawSector);
    std::memcpy(out, sync, 12);
    // Disc addresses start 150 frames (two seconds) in, at 75 frames a second: sector 16 becomes
    // frame 166, stored as the BCD bytes 00 02 16.
    const uint32_t lba = static_cast<uint32_t>(n) + 150;
    out[12] = bcd(lba / 75 / 60);
    out[13] = bcd(lba / 75 % 60);
    out[14] = bcd(lba % 75);
    out[15] = mode == RawMode::Mode1 ? 1 : 2;
    // The four-byte subheader is stored twice, at 16 and at 20, which is why mode 2 data starts at
    // 24.
    if (mode == RawMode::Mode2Form1)
        out[18] = out[22] = 0x08;  // sub-mode: data, form 1
    std::memcpy(out + (mode == RawMode::Mode1 ? 16 : 24), user, kIsoSector);
}

inline std::vector<uint8_t> RawFromIso(const std::vector<uint8_t>& iso, RawMode mode)
{
    // A partial sector at the end of the input is dropped.
    const size_t count = iso.size() / kIsoSector;
    std::vector<uint8_t> raw(count * kRawSector, 0);
    for (size_t n = 0; n < count; ++n)
        WrapSector(&iso[n * kIsoSector], n, mode, &raw[n * kRawSector]);
    return raw;
}

// Where byte `at` of the 2048-byte image lies in its raw form.
inline uint64_t RawOffset(uint64_t at, RawMode mode)
{
    // In mode 1, byte 2049 is byte 1 of sector 1: 2352 + 16 + 1 = 2369.
    return at / kIsoSector * kRawSector + (mode == RawMode::Mode1 ? 16 : 24) + at % kIsoSector;
}

}  // namespace quarn::test
