// A file read the way a disc drive reads it. A raw CD image (2352-byte
// sectors, each with its sync pattern and header) gives the user data of its
// data sectors; any other file gives its bytes as they are. Positions are
// always file offsets, so what is found names its true place in the file.
//
// Nothing past the length the file had when it was opened is read, so a file
// that claims length 0 (many in /proc) reads nothing and cannot run on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "image/TimImage.h"
#include "platform/File.h"

namespace quarn {

inline constexpr uint32_t kRawSectorSize = 2352;
inline constexpr uint32_t kUserSectorSize = 2048;
// Bytes of a raw sector that decide where its user data lies.
inline constexpr uint32_t kSectorHeadSize = 24;

enum class SectorMode {
    automatic,  // read raw CD images through their sectors
    off,        // read every file byte for byte
};

enum class ByteLayout {
    plain,
    raw2352,
};

// Where the user data of a raw sector lies, from its first 24 bytes: bytes
// 16-2063 for mode 1, 24-2071 for mode 2 form 1; size 0 for mode 2 form 2
// (XA audio and video), other modes and sectors without the sync pattern.
struct CSectorData {
    uint32_t start = 0;
    uint32_t size = 0;
};
CSectorData RawSectorData(const uint8_t* head);

// True for a file of `length` bytes, a non-zero multiple of 2352, whose first
// sector (`head`, 24 bytes) opens with the sync pattern and mode 1 or 2.
bool IsRawImage(const uint8_t* head, uint64_t length);

class CByteSource {
public:
    CByteSource() = default;
    CByteSource(const CByteSource&) = delete;
    CByteSource& operator=(const CByteSource&) = delete;

    // Opens for reading, takes the length once and chooses the layout. False
    // with the cause code when the file cannot be opened (or its length read).
    bool Open(const std::string& path, SectorMode mode = SectorMode::automatic, int32_t* cause = nullptr);
    void Close();
    bool IsOpen() const { return m_file.IsOpen(); }

    ByteLayout Layout() const { return m_layout; }
    // The file's length when it was opened.
    uint64_t Length() const { return m_length; }
    const std::string& Path() const { return m_file.GetPath(); }
    // The open file, for readers that walk it on their own (ReadAt may be
    // called from any thread).
    const CFile& File() const { return m_file; }

    // Reads up to count bytes of user data, starting at fileOffset, which
    // must lie in user data; in a raw image the read goes on through the
    // data sectors that follow. Returns the count read: fewer at the end of
    // the data, 0 when fileOffset is not user data. *next, when given,
    // receives where a read that continues this one starts. Read errors
    // throw the file exception. One thread at a time.
    size_t Read(uint64_t fileOffset, void* buffer, size_t count, uint64_t* next = nullptr);
    // Goes on with a read where an earlier one left off (its *next).
    size_t ReadOn(uint64_t next, void* buffer, size_t count, uint64_t* after = nullptr);

    // Disc addressing, for reading a file system on the image. Sectors of
    // 2048 user bytes in a plain file, of 2352 raw bytes in a raw image.
    uint64_t SectorCount() const;
    // The user data of sector `lba`: 2048 bytes. False for a sector without
    // data (audio, XA form 2, damage), one past the end or a short last
    // sector. Read errors throw.
    bool ReadUserSector(uint64_t lba, uint8_t* out);
    // The sector a file offset lies in and the offset's place within that
    // sector's user data; false when the offset lies outside user data.
    bool DiscAddressOf(uint64_t fileOffset, uint64_t& lba, uint32_t& within);

private:
    size_t ReadRaw(uint64_t fileOffset, uint8_t* out, size_t count, bool strict, uint64_t* next);
    // The raw sector `index` through a small block of sectors read at once;
    // null when it lies past the length (or the file came up short).
    const uint8_t* Sector(uint64_t index);

    CFile m_file;
    uint64_t m_length = 0;
    ByteLayout m_layout = ByteLayout::plain;
    std::unique_ptr<uint8_t[]> m_block;  // raw sectors [m_blockFirst, m_blockFirst + m_blockCount)
    uint64_t m_blockFirst = 0;
    uint32_t m_blockCount = 0;
};

// A candidate's bytes read in order from a file offset through a byte source.
class CSourceInput : public IByteInput {
public:
    CSourceInput(CByteSource& source, uint64_t fileOffset) : m_source(source), m_pos(fileOffset) {}
    bool ReadExact(void* buffer, size_t count) override;

private:
    CByteSource& m_source;
    uint64_t m_pos;
    bool m_started = false;
};

}  // namespace quarn
