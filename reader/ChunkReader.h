// Reads a byte source as a sequence of chunks that overlap by a few bytes,
// one chunk ahead on a thread of its own, so that copying the next chunk out
// of the page cache runs while the current one is searched. A raw CD image
// gives the user data of its data sectors, and each chunk says where in the
// file each of its bytes lies.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace quarn {

class CByteSource;
class CManualResetEvent;

class CChunkReader {
public:
    // The chunk's bytes from `at` up to the next segment's `at` (or the end)
    // lie one after the other in the file from fileOffset.
    struct Segment {
        size_t at = 0;
        uint64_t fileOffset = 0;
    };

    struct Chunk {
        const uint8_t* data = nullptr;
        size_t size = 0;      // the last chunk of a source holds overlap bytes or fewer
        const Segment* segments = nullptr;
        size_t segmentCount = 0;
        bool last = false;    // no data follows this chunk's end
        bool aborted = false; // the stop came first: nothing to search
    };

    // source: open, read by this object from its own thread as well (through
    // CFile::ReadAt, which shares the handle safely). first, second: buffers
    // of chunkSize bytes owned by the caller; with a second buffer the
    // reading runs one chunk ahead on a thread of its own (worth it only for
    // sources of several chunks). abort, when given, is looked at between
    // the pieces of a chunk's read and while waiting for a chunk.
    CChunkReader(const CByteSource& source, size_t chunkSize, size_t overlap, uint8_t* first, uint8_t* second,
                 const CManualResetEvent* abort = nullptr);
    ~CChunkReader();
    CChunkReader(const CChunkReader&) = delete;
    CChunkReader& operator=(const CChunkReader&) = delete;

    // The next chunk, which stays valid until the following call. A read
    // error arrives here as the file exception the read raised. The chunk
    // after a last or aborted one is never asked for.
    Chunk Next();

private:
    struct Slot {
        uint8_t* data = nullptr;
        size_t size = 0;
        std::vector<Segment> segments;
        int32_t errorCause = 0;  // non-zero: the read failed with this cause
        int errorOs = 0;
        bool last = false;
        bool aborted = false;
        bool ready = false;
    };

    void Fill(Slot& slot);
    void FillPlain(Slot& slot);
    void FillRaw(Slot& slot);
    void Append(Slot& slot, const uint8_t* bytes, size_t count, uint64_t fileOffset);
    bool Stopping() const;
    void Produce();

    const CByteSource& m_source;
    const size_t m_chunkSize;
    const size_t m_overlap;
    const CManualResetEvent* m_abort;
    Slot m_slots[2];
    size_t m_consumed = 0;  // chunks handed out by Next

    // The filling side's own state.
    uint64_t m_filePos = 0;      // next stream byte to read
    size_t m_run = 0;            // the sector run m_filePos lies in
    bool m_atEnd = false;        // the source has nothing more
    std::vector<uint8_t> m_carry;  // the last overlap bytes of the chunk before
    std::vector<Segment> m_carrySegments;
    std::unique_ptr<uint8_t[]> m_rawPiece;

    bool m_ahead;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_stop = false;
    std::thread m_thread;
};

}  // namespace quarn
