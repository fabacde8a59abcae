/*
 * Cuts a byte source's stream into numbered chunks and maps the bytes read from it to the data
 * they carry. The constructor fixes the length, the chunk count and, for a source with sectors,
 * the first chunk of each run; the other methods only read these and keep no position between
 * calls. A caller takes a range from Chunk, walks it with StepEnd and hands each step to Read,
 * which lists the data pieces. ReadData works apart from the chunks: it starts at a data offset
 * and copies the data out without the gaps between sectors.
 */
#include "reader/ChunkReader.h"

#include <algorithm>
#include <cstring>

#include "platform/File.h"
#include "reader/ByteSource.h"

namespace quarn {
namespace {

// Bytes read past a run of a plain stream: a header's length.
constexpr uint64_t kPlainOverlap = 8;
// Sectors read at once when a candidate runs on past what a worker holds.
constexpr uint64_t kDataBlockSectors = 16;

uint64_t SectorsPerChunk(const CSectorRun& run, uint64_t chunkBytes)
{
    // A chunk size below one sector still gives one, so the divisions by this count are valid and
    // each chunk moves forward.
    return std::max<uint64_t>(1, chunkBytes / run.stride);
}

}  // namespace

CChunkSource::CChunkSource(const CByteSource& source, uint64_t chunkBytes)
    : m_source(source), m_length(source.Length()), m_chunkBytes(std::max<uint64_t>(1, chunkBytes))
{
    if (!m_source.HasSectors()) {
        m_chunkCount = (m_length + m_chunkBytes - 1) / m_chunkBytes;
        return;
    }
    // Each sector run is cut on its own, so that every run of the scan holds
    // whole sectors of one shape.
    for (const CSectorRun& run : m_source.Runs()) {
        m_firstChunk.push_back(m_chunkCount);
        const uint64_t per = SectorsPerChunk(run, m_chunkBytes);
        // Rounds up, so a run's last chunk may be short: 10 sectors at 4 per chunk make 3 chunks.
        // An empty run adds none and shares its first index with the run after it.
        m_chunkCount += (run.count + per - 1) / per;
    }
}

long CChunkSource::RunAt(uint64_t offset) const
{
    const auto& runs = m_source.Runs();
    // Needs the runs sorted by start. The run before the first one that starts past the offset is
    // the only candidate, and its end still has to be checked.
    auto it = std::upper_bound(runs.begin(), runs.end(), offset,
                               [](uint64_t at, const CSectorRun& run) { return at < run.start; });
    if (it == runs.begin())
        return -1;
    --it;
    return offset < it->End() ? static_cast<long>(it - runs.begin()) : -1;
}

void CChunkSource::Chunk(uint64_t k, uint64_t& begin, uint64_t& end, uint64_t& readEnd) const
{
    if (!m_source.HasSectors()) {
        begin = k * m_chunkBytes;
        end = std::min(m_length, begin + m_chunkBytes);
        readEnd = std::min(m_length, end + kPlainOverlap);
        return;
    }
    const auto& runs = m_source.Runs();
    // Of runs with the same first chunk the last is taken, which steps over empty ones: with first
    // chunks 0, 3, 3, chunk 3 lies in the third run.
    const size_t r =
        static_cast<size_t>(std::upper_bound(m_firstChunk.begin(), m_firstChunk.end(), k) - m_firstChunk.begin() - 1);
    const CSectorRun& run = runs[r];
    const uint64_t per = SectorsPerChunk(run, m_chunkBytes);
    begin = run.start + (k - m_firstChunk[r]) * per * run.stride;
    end = std::min(run.End(), begin + per * run.stride);
    // One sector more: the one after the end, of whatever run it belongs to.
    const long next = RunAt(end);
    // The extra sector has the stride of the run that holds the end: after a raw run, a run of
    // 2048-byte sectors adds 2048 bytes, not 2352.
    readEnd = next < 0 ? end : std::min(runs[static_cast<size_t>(next)].End(), end + runs[static_cast<size_t>(next)].stride);
    readEnd = std::min(readEnd, std::max(end, m_length));
}

uint64_t CChunkSource::StepEnd(uint64_t pos, uint64_t limit, uint64_t step) const
{
    const uint64_t want = std::min(limit, pos + step);
    if (!m_source.HasSectors() || want == limit)
        return want;
    const long r = RunAt(pos);
    if (r < 0)
        return limit;
    const CSectorRun& run = m_source.Runs()[static_cast<size_t>(r)];
    // A step stops at the run's end because the stride may change there. Within the run it rounds
    // down to whole sectors, but at least one: 10000 bytes at stride 2352 become 4 sectors, 9408
    // bytes.
    const uint64_t inRun = std::min(want, run.End());
    const uint64_t sectors = std::max<uint64_t>(1, (inRun - pos) / run.stride);
    return std::min(limit, pos + sectors * run.stride);
}

size_t CChunkSource::Read(uint64_t from, uint64_t to, uint8_t* out, size_t base, std::vector<CStreamPiece>& pieces) const
{
    const size_t want = static_cast<size_t>(to - from);
    const size_t got = m_source.ReadStream(from, out, want);
    if (!m_source.HasSectors()) {
        if (got > 0)
            pieces.push_back({base, static_cast<uint32_t>(got), from});
        return got;
    }
    const auto& runs = m_source.Runs();
    const uint64_t gotEnd = from + got;
    long r = RunAt(from);
    for (uint64_t pos = from; r >= 0 && static_cast<size_t>(r) < runs.size();) {
        const CSectorRun& run = runs[static_cast<size_t>(r)];
        // A sector cut off by a short read gives no piece, though its bytes are in the returned
        // count.
        for (; pos + run.stride <= gotEnd && pos < run.End(); pos += run.stride) {
            const CSectorData d = SectorDataOf(run.shape, out + (pos - from));
            if (d.size > 0)
                pieces.push_back({base + static_cast<size_t>(pos - from) + d.start, d.size, pos + d.start});
        }
        if (pos < run.End() || pos >= gotEnd)
            break;
        ++r;
    }
    return got;
}

size_t CChunkSource::ReadData(uint64_t offset, uint8_t* out, size_t count) const
{
    if (!m_source.HasSectors()) {
        if (offset >= m_length)
            return 0;
        return m_source.ReadStream(offset, out, static_cast<size_t>(std::min<uint64_t>(count, m_length - offset)));
    }
    const auto& runs = m_source.Runs();
    long r = RunAt(offset);
    if (r < 0)
        return 0;
    std::vector<uint8_t> block;
    size_t done = 0;
    uint64_t pos = offset;
    while (done < count && static_cast<size_t>(r) < runs.size()) {
        const CSectorRun& run = runs[static_cast<size_t>(r)];
        // Back to the start of the sector that holds pos: in a run from 0 with stride 2352, pos
        // 5000 gives 4704.
        const uint64_t sector = run.start + (pos - run.start) / run.stride * run.stride;
        const uint64_t n = std::min<uint64_t>(kDataBlockSectors, (run.End() - sector) / run.stride);
        if (n == 0) {
            ++r;
            if (static_cast<size_t>(r) < runs.size())
                pos = runs[static_cast<size_t>(r)].start;
            continue;
        }
        block.resize(static_cast<size_t>(n * run.stride));
        const size_t got = m_source.ReadStream(sector, block.data(), block.size()) / run.stride;
        for (size_t k = 0; k < got && done < count; ++k) {
            const uint64_t at = sector + k * run.stride;
            const CSectorData d = SectorDataOf(run.shape, block.data() + k * run.stride);
            // Matters in the first sector, where pos may lie inside the data; later sectors start
            // at their own data.
            const uint64_t from = std::max(pos, at + d.start);
            if (d.size == 0 || from >= at + d.start + d.size)
                continue;
            const size_t take = static_cast<size_t>(std::min<uint64_t>(count - done, at + d.start + d.size - from));
            std::memcpy(out + done, block.data() + (from - sector), take);
            done += take;
        }
        if (got < n)
            break;
        pos = sector + n * run.stride;
        if (pos >= run.End()) {
            ++r;
            if (static_cast<size_t>(r) < runs.size())
                pos = runs[static_cast<size_t>(r)].start;
        }
    }
    return done;
}

}  // namespace quarn
