// The one place where the scan learns how a file's data stream lies in the
// file: for a run of the file, which bytes are data and where each piece of
// them is. A plain file is one piece; a raw CD image gives the user data of
// each data sector where it lies in what was read, without copying it again.
//
// Everything here may be called from several threads at once: reads go
// through CFile::ReadAt, which keeps no shared position.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quarn {

class CByteSource;

// `size` bytes of the data stream at buffer offset `at`, which lie one after
// the other in the file from fileOffset.
struct CStreamPiece {
    size_t at = 0;
    uint32_t size = 0;
    uint64_t fileOffset = 0;
};

class CChunkSource {
public:
    // source: open; it must outlive this object.
    explicit CChunkSource(const CByteSource& source);

    // The file length taken at open.
    uint64_t Length() const { return m_length; }
    // Runs start and end on multiples of this (1, or the sector size).
    uint32_t Unit() const { return m_unit; }
    // File bytes read past the end of a run so that a header that starts
    // in its last bytes is tested in memory.
    uint32_t Overlap() const { return m_unit == 1 ? 8 : m_unit; }

    // Reads the file bytes [from, to) into out (room for to - from bytes) and
    // appends the data pieces they hold, in order, with `at` counted from
    // out - base. from is a multiple of Unit(); to is one or the length.
    // Returns the bytes read: fewer than asked when the file ends first
    // (it was cut while read); their pieces are appended all the same. A
    // read error throws the file exception.
    size_t Read(uint64_t from, uint64_t to, uint8_t* out, size_t base, std::vector<CStreamPiece>& pieces) const;

    // Up to count bytes of the data stream from fileOffset (which lies in
    // data) on through the data that follows, wherever it lies; fewer at the
    // end of the data or of the file. Read errors throw.
    size_t ReadStream(uint64_t fileOffset, uint8_t* out, size_t count) const;

private:
    const CByteSource& m_source;
    uint64_t m_length;
    uint32_t m_unit;
};

}  // namespace quarn
