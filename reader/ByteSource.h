// A file read the way a disc drive reads it. The source gives a data stream
// and a map of the sectors in that stream:
//  - a plain file is its own stream, all of it data;
//  - a raw CD image (2352-byte sectors with sync pattern and header; 2448-byte
//    ones with 96 subchannel bytes after each; 2336-byte mode 2 sectors
//    without their first 16 bytes) is its own stream too, and its data is
//    the user data of its data sectors;
//  - a CHD's stream is its decoded disc, the tracks' sectors one after the
//    other without subchannel data or padding (the .bin an extraction writes).
// Positions are always stream offsets, so what is found names its true place
// in the file (in the extracted .bin for a CHD).
//
// Nothing past the length the file had when it was opened is read, so a file
// that claims length 0 (many in /proc) reads nothing and cannot run on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "image/TimImage.h"
#include "platform/File.h"

namespace quarn {

class CChdFile;

inline constexpr uint32_t kRawSectorSize = 2352;
inline constexpr uint32_t kSubchannelSectorSize = 2448;  // 2352 + 96 subchannel bytes
inline constexpr uint32_t kMode2SectorSize = 2336;       // mode 2 without sync and header
inline constexpr uint32_t kUserSectorSize = 2048;
// Bytes of a raw sector that decide where its user data lies.
inline constexpr uint32_t kSectorHeadSize = 24;

enum class SectorMode {
    automatic,  // read disc images through their sectors
    off,        // read every byte of the stream as it is (a CHD's decoded disc)
};

enum class ByteLayout {
    plain,
    raw2352,
    raw2448,
    raw2336,
    chd,
};

// The layout's name in tool output: "plain", "raw2352", ...
const char* LayoutName(ByteLayout layout);

// How the bytes of one sector are laid out.
enum class SectorShape : uint8_t {
    raw,     // sync pattern and header first (2352; 2448 with subchannel after)
    noHead,  // a mode 2 sector without its 16 bytes of sync and header (2336)
    cooked,  // 2048 bytes, all of them data
    none,    // no data (an audio track)
};

// Where the user data of a sector lies, relative to the sector's start; size
// 0 for a sector without data.
struct CSectorData {
    uint32_t start = 0;
    uint32_t size = 0;
};

// A run of sectors of one shape in the stream, one after the other.
struct CSectorRun {
    uint64_t start = 0;  // stream offset of the first sector
    uint64_t count = 0;  // sectors
    uint32_t stride = 0; // bytes from one sector to the next
    SectorShape shape = SectorShape::raw;
    uint64_t End() const { return start + count * stride; }
};

// A raw sector's data from its first 24 bytes: bytes 16-2063 for mode 1,
// 24-2071 for mode 2 form 1; nothing for mode 2 form 2 (XA audio and video),
// other modes and sectors without the sync pattern.
CSectorData RawSectorData(const uint8_t* head);
// The data of a sector of any shape; `head` holds the sector's first 24 bytes
// (8 for noHead, none for cooked and none).
CSectorData SectorDataOf(SectorShape shape, const uint8_t* head);

// True for a file of `length` bytes, a non-zero multiple of 2352, whose first
// sector (`head`, 24 bytes) opens with the sync pattern and mode 1 or 2.
bool IsRawImage(const uint8_t* head, uint64_t length);

class CByteSource {
public:
    CByteSource();
    ~CByteSource();
    CByteSource(const CByteSource&) = delete;
    CByteSource& operator=(const CByteSource&) = delete;

    // Opens for reading, takes the length once and chooses the layout. False
    // with the cause code when the file cannot be opened (or its length read),
    // or when it is a CHD this reader refuses (the cause says why).
    bool Open(const std::string& path, SectorMode mode = SectorMode::automatic, int32_t* cause = nullptr);
    void Close();
    bool IsOpen() const { return m_file.IsOpen(); }

    ByteLayout Layout() const { return m_layout; }
    // The stream's length: the file's when it was opened, a CHD's decoded disc.
    uint64_t Length() const { return m_length; }
    const std::string& Path() const { return m_file.GetPath(); }
    // Tells the system the file is about to be read from start to end.
    void AdviseSequential() const { m_file.AdviseSequential(); }
    // The sectors of the stream in order, back to back from 0 (an empty map
    // when sectors are not read: the whole stream is data).
    const std::vector<CSectorRun>& Runs() const { return m_runs; }
    bool HasSectors() const { return !m_runs.empty(); }

    // Reads up to count bytes of the stream as they are (sync, headers and
    // all) from `offset`; fewer only at the end. May be called from any number
    // of threads at once. A read error, or damage in a CHD, throws the file
    // exception.
    size_t ReadStream(uint64_t offset, void* buffer, size_t count) const;

    // Reads up to count bytes of user data, starting at `offset`, which must
    // lie in user data; through sectors the read goes on through the data
    // sectors that follow. Returns the count read: fewer at the end of the
    // data, 0 when `offset` is not user data. *next, when given, receives
    // where a read that continues this one starts. Read errors throw the file
    // exception. One thread at a time.
    size_t Read(uint64_t offset, void* buffer, size_t count, uint64_t* next = nullptr);
    // Goes on with a read where an earlier one left off (its *next).
    size_t ReadOn(uint64_t next, void* buffer, size_t count, uint64_t* after = nullptr);

    // Disc addressing, for reading a file system on the image. Sectors of
    // 2048 user bytes in a plain file, the map's sectors in order otherwise.
    uint64_t SectorCount() const;
    // The user data of sector `lba`: 2048 bytes. False for a sector without
    // data (audio, XA form 2, damage), one past the end or a short last
    // sector. Read errors throw.
    bool ReadUserSector(uint64_t lba, uint8_t* out);
    // The sector a stream offset lies in and the offset's place within that
    // sector's user data; false when the offset lies outside user data.
    bool DiscAddressOf(uint64_t offset, uint64_t& lba, uint32_t& within);

private:
    size_t ReadSectors(uint64_t offset, uint8_t* out, size_t count, bool strict, uint64_t* next);
    // The run that holds stream offset `offset`, or null past the map.
    const CSectorRun* RunAt(uint64_t offset) const;
    // The sector that starts at stream offset `at` of run `run` through a
    // small block of sectors read at once; null when it lies past the stream
    // (or the file came up short).
    const uint8_t* Sector(const CSectorRun& run, uint64_t at);

    CFile m_file;
    std::unique_ptr<CChdFile> m_chd;
    uint64_t m_length = 0;
    ByteLayout m_layout = ByteLayout::plain;
    std::vector<CSectorRun> m_runs;
    std::vector<uint8_t> m_block;  // stream bytes [m_blockStart, m_blockStart + m_block.size())
    uint64_t m_blockStart = 0;
};

// A candidate's bytes read in order from a stream offset through a byte source.
class CSourceInput : public IByteInput {
public:
    CSourceInput(CByteSource& source, uint64_t offset) : m_source(source), m_pos(offset) {}
    bool ReadExact(void* buffer, size_t count) override;

private:
    CByteSource& m_source;
    uint64_t m_pos;
    bool m_started = false;
};

}  // namespace quarn
