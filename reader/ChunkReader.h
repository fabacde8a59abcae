// Reads a file as a sequence of chunks that overlap by a few bytes, one chunk
// ahead on a thread of its own, so that copying the next chunk out of the page
// cache runs while the current one is searched.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

namespace quarn {

class CFile;

class CChunkReader {
public:
    struct Chunk {
        const uint8_t* data = nullptr;
        size_t size = 0;      // bytes read; the last chunk of a file holds overlap bytes or fewer
        uint64_t start = 0;   // file offset of data[0]
    };

    // file: the scan handle, used by this object alone until it is destroyed.
    // first, second: buffers of chunkSize bytes owned by the caller; with a
    // second buffer the reading runs one chunk ahead on a thread of its own
    // (worth it only for files of several chunks).
    CChunkReader(CFile& file, size_t chunkSize, size_t overlap, uint8_t* first, uint8_t* second);
    ~CChunkReader();
    CChunkReader(const CChunkReader&) = delete;
    CChunkReader& operator=(const CChunkReader&) = delete;

    // The next chunk, which stays valid until the following call. A read or
    // seek error arrives here as the file exception the read raised. The chunk
    // after one of overlap bytes or fewer is never asked for.
    Chunk Next();

private:
    struct Slot {
        uint8_t* data = nullptr;
        size_t size = 0;
        uint64_t start = 0;
        int32_t errorCause = 0;  // non-zero: the read failed with this cause
        int errorOs = 0;
        bool ready = false;
    };

    void Fill(Slot& slot, uint64_t start);
    void Produce();

    CFile& m_file;
    const size_t m_chunkSize;
    const size_t m_overlap;
    Slot m_slots[2];
    size_t m_consumed = 0;  // chunks handed out by Next
    uint64_t m_nextStart = 0;  // used without a thread

    bool m_ahead;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_stop = false;
    std::thread m_thread;
};

}  // namespace quarn
