#include "reader/ChunkReader.h"

#include <algorithm>
#include <cstring>

#include "platform/File.h"
#include "reader/ByteSource.h"

namespace quarn {
namespace {

// Sectors read at once when a candidate runs on past what a worker holds.
constexpr size_t kStreamBlockSectors = 16;

}  // namespace

CChunkSource::CChunkSource(const CByteSource& source)
    : m_source(source),
      m_length(source.Length()),
      m_unit(source.Layout() == ByteLayout::raw2352 ? kRawSectorSize : 1)
{
}

size_t CChunkSource::Read(uint64_t from, uint64_t to, uint8_t* out, size_t base, std::vector<CStreamPiece>& pieces) const
{
    const size_t want = static_cast<size_t>(to - from);
    const size_t got = m_source.File().ReadAt(from, out, want);
    if (m_unit == 1) {
        if (got > 0)
            pieces.push_back({base, static_cast<uint32_t>(got), from});
        return got;
    }
    for (size_t k = 0; k + m_unit <= got; k += m_unit) {
        const CSectorData d = RawSectorData(out + k);
        if (d.size > 0)
            pieces.push_back({base + k + d.start, d.size, from + k + d.start});
    }
    return got;
}

size_t CChunkSource::ReadStream(uint64_t fileOffset, uint8_t* out, size_t count) const
{
    const CFile& file = m_source.File();
    if (m_unit == 1) {
        if (fileOffset >= m_length)
            return 0;
        return file.ReadAt(fileOffset, out, static_cast<size_t>(std::min<uint64_t>(count, m_length - fileOffset)));
    }
    const uint64_t sectors = m_length / m_unit;
    uint64_t s = fileOffset / m_unit;
    uint32_t within = static_cast<uint32_t>(fileOffset % m_unit);
    std::vector<uint8_t> block(kStreamBlockSectors * m_unit);
    size_t done = 0;
    while (done < count && s < sectors) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(kStreamBlockSectors, sectors - s));
        const size_t got = file.ReadAt(s * m_unit, block.data(), n * m_unit) / m_unit;
        for (size_t k = 0; k < got && done < count; ++k, within = 0) {
            const CSectorData d = RawSectorData(block.data() + k * m_unit);
            if (d.size == 0 || within >= d.start + d.size)
                continue;
            const uint32_t at = std::max(within, d.start);
            const size_t take = std::min<size_t>(count - done, d.start + d.size - at);
            std::memcpy(out + done, block.data() + k * m_unit + at, take);
            done += take;
        }
        if (got < n)
            break;
        s += n;
    }
    return done;
}

}  // namespace quarn
