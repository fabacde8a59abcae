// The one place where the scan learns how a file's data stream lies in the
// stream the byte source reads: for a run of the stream, which bytes are data
// and where each piece of them is. A plain file is one piece; a disc image
// gives the user data of each data sector where it lies in what was read,
// without copying it again.
//
// Everything here may be called from several threads at once: it reads
// through CByteSource::ReadStream, which keeps no shared position.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quarn {

class CByteSource;

// `size` bytes of data at buffer offset `at`, which lie one after the other
// in the stream from `offset`.
struct CStreamPiece {
    size_t at = 0;
    uint32_t size = 0;
    uint64_t offset = 0;
};

class CChunkSource {
public:
    // source: open; it must outlive this object. The stream is cut into runs
    // of about chunkBytes, each ending on a sector end.
    CChunkSource(const CByteSource& source, uint64_t chunkBytes);

    // The stream length taken at open.
    uint64_t Length() const { return m_length; }
    uint64_t ChunkCount() const { return m_chunkCount; }
    // Run k: [begin, end), and how far it is read so that a header that starts
    // in its last bytes is tested in memory.
    void Chunk(uint64_t k, uint64_t& begin, uint64_t& end, uint64_t& readEnd) const;
    // Where a read of [pos, limit) in steps of about `step` bytes should stop
    // next: a sector end, past pos.
    uint64_t StepEnd(uint64_t pos, uint64_t limit, uint64_t step) const;

    // Reads the stream bytes [from, to) into out (room for to - from bytes)
    // and appends the data pieces they hold, in order, with `at` counted from
    // out - base. from and to lie on sector ends. Returns the bytes read:
    // fewer than asked when the file ends first (it was cut while read);
    // their pieces are appended all the same. A read error throws the file
    // exception.
    size_t Read(uint64_t from, uint64_t to, uint8_t* out, size_t base, std::vector<CStreamPiece>& pieces) const;

    // Up to count bytes of data from `offset` (which lies in data) on through
    // the data that follows, wherever it lies; fewer at the end of the data or
    // of the file. Read errors throw.
    size_t ReadData(uint64_t offset, uint8_t* out, size_t count) const;

private:
    // The sector run (of the source's map) that holds `offset`; -1 past it.
    long RunAt(uint64_t offset) const;

    const CByteSource& m_source;
    uint64_t m_length;
    uint64_t m_chunkBytes;
    uint64_t m_chunkCount = 0;
    std::vector<uint64_t> m_firstChunk;  // per sector run: the index of its first chunk
};

}  // namespace quarn
