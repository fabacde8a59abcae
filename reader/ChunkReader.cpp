#include "reader/ChunkReader.h"

#include <algorithm>

#include "platform/File.h"

namespace quarn {
namespace {

// Reads within a chunk stay small so the copy runs out of the processor's cache.
constexpr size_t kPiece = 128 * 1024;

}  // namespace

CChunkReader::CChunkReader(CFile& file, size_t chunkSize, size_t overlap, uint8_t* first, uint8_t* second)
    : m_file(file), m_chunkSize(chunkSize), m_overlap(overlap), m_ahead(second != nullptr)
{
    m_slots[0].data = first;
    m_slots[1].data = second;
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

void CChunkReader::Fill(Slot& slot, uint64_t start)
{
    slot.start = start;
    slot.size = 0;
    slot.errorCause = 0;
    try {
        m_file.Seek(start);
        while (slot.size < m_chunkSize) {
            const size_t want = std::min(kPiece, m_chunkSize - slot.size);
            const size_t got = m_file.Read(slot.data + slot.size, want);
            slot.size += got;
            if (got < want)
                break;
        }
    } catch (const CFileException& e) {
        slot.errorCause = e.Cause() ? e.Cause() : CFileException::generic;
        slot.errorOs = e.OsError();
    }
}

void CChunkReader::Produce()
{
    uint64_t start = 0;
    for (size_t k = 0;; ++k) {
        Slot& slot = m_slots[k % 2];
        {
            std::unique_lock lock(m_mutex);
            m_cv.wait(lock, [&] { return m_stop || !slot.ready; });
            if (m_stop)
                return;
        }
        Fill(slot, start);
        const bool last = slot.errorCause != 0 || slot.size <= m_overlap;
        start += last ? 0 : slot.size - m_overlap;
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
        m_cv.wait(lock, [&] { return slot.ready; });
    } else {
        Fill(slot, m_nextStart);
        if (slot.errorCause == 0 && slot.size > m_overlap)
            m_nextStart += slot.size - m_overlap;
    }
    ++m_consumed;
    if (slot.errorCause != 0)
        throw CFileException(slot.errorCause, slot.errorOs);
    return {slot.data, slot.size, slot.start};
}

}  // namespace quarn
