#include "reader/ChunkReader.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/Event.h"
#include "platform/File.h"
#include "reader/ByteSource.h"

namespace quarn {
namespace {

// Reads within a chunk stay small so the copy runs out of the processor's
// cache, and so that a stop is seen soon even on a slow drive.
constexpr size_t kPiece = 128 * 1024;
// How often a wait for the next chunk looks at the stop.
constexpr auto kAbortPoll = std::chrono::milliseconds(5);

}  // namespace

CChunkReader::CChunkReader(const CByteSource& source, size_t chunkSize, size_t overlap, uint8_t* first,
                           uint8_t* second, const CManualResetEvent* abort)
    : m_source(source), m_chunkSize(chunkSize), m_overlap(overlap), m_abort(abort), m_ahead(second != nullptr)
{
    m_slots[0].data = first;
    m_slots[1].data = second;
    for (Slot& slot : m_slots)
        slot.segments.reserve(source.HasSectors() ? chunkSize / kUserSectorSize + 4 : 2);
    if (source.HasSectors())
        m_rawPiece.reset(new uint8_t[kPiece]);
    if (m_ahead) {
        try {
            m_thread = std::thread([this] { Produce(); });
        } catch (const std::system_error&) {
            m_ahead = false;  // no thread to be had: read in the caller's thread
        }
    }
}

CChunkReader::~CChunkReader()
{
    if (m_thread.joinable()) {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_cv.notify_all();
        m_thread.join();
    }
}

bool CChunkReader::Stopping() const
{
    return m_abort && m_abort->IsSet();
}

void CChunkReader::Append(Slot& slot, const uint8_t* bytes, size_t count, uint64_t fileOffset)
{
    if (count == 0)
        return;
    if (bytes)
        std::memcpy(slot.data + slot.size, bytes, count);
    const bool joins = !slot.segments.empty() &&
                       slot.segments.back().fileOffset + (slot.size - slot.segments.back().at) == fileOffset;
    if (!joins)
        slot.segments.push_back({slot.size, fileOffset});
    slot.size += count;
}

void CChunkReader::Fill(Slot& slot)
{
    slot.size = 0;
    slot.segments.clear();
    slot.errorCause = 0;
    slot.aborted = false;
    // The bytes the chunk before could not test start this one.
    if (!m_carry.empty()) {
        std::memcpy(slot.data, m_carry.data(), m_carry.size());
        slot.segments = m_carrySegments;
        slot.size = m_carry.size();
    }
    try {
        if (m_source.HasSectors())
            FillRaw(slot);
        else
            FillPlain(slot);
    } catch (const CFileException& e) {
        slot.errorCause = e.Cause() ? e.Cause() : CFileException::generic;
        slot.errorOs = e.OsError();
    }
    slot.last = m_atEnd;

    m_carry.clear();
    m_carrySegments.clear();
    if (slot.errorCause == 0 && !slot.aborted && slot.size > m_overlap) {
        const size_t from = slot.size - m_overlap;
        m_carry.assign(slot.data + from, slot.data + slot.size);
        for (size_t k = 0; k < slot.segments.size(); ++k) {
            const Segment& s = slot.segments[k];
            const size_t end = k + 1 < slot.segments.size() ? slot.segments[k + 1].at : slot.size;
            if (end <= from)
                continue;
            const size_t at = std::max(s.at, from);
            m_carrySegments.push_back({at - from, s.fileOffset + (at - s.at)});
        }
    }
}

void CChunkReader::FillPlain(Slot& slot)
{
    while (slot.size < m_chunkSize && !m_atEnd) {
        if (Stopping()) {
            slot.aborted = true;
            return;
        }
        const uint64_t left = m_source.Length() - std::min(m_filePos, m_source.Length());
        const size_t want = static_cast<size_t>(std::min<uint64_t>(std::min(kPiece, m_chunkSize - slot.size), left));
        if (want == 0) {
            m_atEnd = true;
            break;
        }
        const size_t got = m_source.ReadStream(m_filePos, slot.data + slot.size, want);
        Append(slot, nullptr, got, m_filePos);
        m_filePos += got;
        if (got < want || m_filePos >= m_source.Length())
            m_atEnd = true;
    }
}

void CChunkReader::FillRaw(Slot& slot)
{
    const std::vector<CSectorRun>& runs = m_source.Runs();
    // Whole sectors only: a chunk ends where the next sector's data no longer fits.
    while (m_chunkSize - slot.size >= kUserSectorSize && !m_atEnd) {
        if (Stopping()) {
            slot.aborted = true;
            return;
        }
        while (m_run < runs.size() && m_filePos >= runs[m_run].End())
            ++m_run;
        if (m_run >= runs.size()) {
            m_atEnd = true;
            break;
        }
        const CSectorRun& run = runs[m_run];
        const uint64_t left = (run.End() - m_filePos) / run.stride;
        const size_t want = static_cast<size_t>(std::min<uint64_t>(
            std::min<size_t>(kPiece / run.stride, (m_chunkSize - slot.size) / kUserSectorSize), left));
        if (want == 0) {
            m_atEnd = true;
            break;
        }
        if (run.shape == SectorShape::none) {
            // No data to read in this run at all.
            m_filePos = run.End();
            continue;
        }
        const size_t got = m_source.ReadStream(m_filePos, m_rawPiece.get(), want * run.stride) / run.stride;
        for (size_t k = 0; k < got; ++k) {
            const uint8_t* sector = m_rawPiece.get() + k * run.stride;
            const CSectorData d = SectorDataOf(run.shape, sector);
            if (d.size > 0)
                Append(slot, sector + d.start, d.size, m_filePos + k * run.stride + d.start);
        }
        m_filePos += got * run.stride;
        if (got < want)
            m_atEnd = true;
    }
}

void CChunkReader::Produce()
{
    for (size_t k = 0;; ++k) {
        Slot& slot = m_slots[k % 2];
        {
            std::unique_lock lock(m_mutex);
            m_cv.wait(lock, [&] { return m_stop || !slot.ready; });
            if (m_stop)
                return;
        }
        Fill(slot);
        const bool last = slot.errorCause != 0 || slot.aborted || slot.last || slot.size <= m_overlap;
        {
            std::lock_guard lock(m_mutex);
            slot.ready = true;
        }
        m_cv.notify_all();
        if (last)
            return;
    }
}

CChunkReader::Chunk CChunkReader::Next()
{
    Slot& slot = m_ahead ? m_slots[m_consumed % 2] : m_slots[0];
    if (m_ahead) {
        std::unique_lock lock(m_mutex);
        if (m_consumed > 0) {
            // The chunk handed out before is done with: its slot may be refilled.
            m_slots[(m_consumed - 1) % 2].ready = false;
            m_cv.notify_all();
        }
        while (!slot.ready) {
            if (!m_abort) {
                m_cv.wait(lock, [&] { return slot.ready; });
                break;
            }
            // A slow drive may take seconds for a chunk; the stop must not wait for it.
            if (m_cv.wait_for(lock, kAbortPoll, [&] { return slot.ready; }))
                break;
            if (m_abort->IsSet()) {
                Chunk stopped;
                stopped.aborted = true;
                return stopped;
            }
        }
    } else {
        Fill(slot);
    }
    ++m_consumed;
    if (slot.errorCause != 0)
        throw CFileException(slot.errorCause, slot.errorOs);
    Chunk chunk;
    chunk.data = slot.data;
    chunk.size = slot.size;
    chunk.segments = slot.segments.data();
    chunk.segmentCount = slot.segments.size();
    chunk.last = slot.last;
    chunk.aborted = slot.aborted;
    return chunk;
}

}  // namespace quarn
