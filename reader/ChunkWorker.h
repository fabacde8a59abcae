// One run of a file searched by one worker of the scan: its buffer, the
// candidates tested where they lie, the records and their text made; and the
// dump folder the workers write into. Internal to the scan engine.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "image/ImageRecords.h"
#include "image/TimImage.h"
#include "platform/Event.h"
#include "reader/ChunkReader.h"
#include "reader/ScanEngine.h"

namespace quarn::scan {

constexpr size_t kMiB = 1024 * 1024;
// A worker reads its run in steps this large and searches each step while
// it is still in the processor's cache.
constexpr size_t kStep = 128 * 1024;
// A run tells the pool what it has made in steps of this size; at each step
// it may have to wait while the runs not yet passed on hold too much.
constexpr size_t kReportBytes = 256 * 1024;
// Text is kept in blocks of this size, drawn from one pool for all the
// workers and given back to it when passed on: each worker's heap would
// otherwise keep room for the largest run it ever made.
constexpr size_t kTextBlock = 64 * 1024;

class CBlockPool {
public:
    ~CBlockPool()
    {
        for (char* block : m_free)
            delete[] block;
    }
    char* Take()
    {
        {
            std::lock_guard lock(m_mutex);
            if (!m_free.empty()) {
                char* block = m_free.back();
                m_free.pop_back();
                return block;
            }
        }
        return new char[kTextBlock];
    }
    void Give(std::vector<char*>& blocks)
    {
        std::lock_guard lock(m_mutex);
        m_free.insert(m_free.end(), blocks.begin(), blocks.end());
        blocks.clear();
    }

private:
    std::mutex m_mutex;
    std::vector<char*> m_free;
};

// The text of many images: one entry each, in blocks that never move once
// written (an entry larger than a block gets one of its own).
class CTextStore {
public:
    struct CEntry {
        int64_t offset;
        const char* text;
        uint32_t split, size;
    };

    ~CTextStore() { Clear(); }
    void SetPool(CBlockPool* pool) { m_pool = pool; }

    void Add(int64_t offset, const std::string& a, const std::string& b)
    {
        const size_t need = a.size() + b.size();
        char* at;
        if (need > kTextBlock) {
            m_large.emplace_back(new char[need]);
            at = m_large.back().get();
        } else {
            if (m_blocks.empty() || kTextBlock - m_fill < need) {
                m_blocks.push_back(nullptr);
                m_blocks.back() = m_pool ? m_pool->Take() : new char[kTextBlock];
                m_fill = 0;
            }
            at = m_blocks.back() + m_fill;
            m_fill += need;
        }
        std::memcpy(at, a.data(), a.size());
        std::memcpy(at + a.size(), b.data(), b.size());
        m_entries.push_back({offset, at, static_cast<uint32_t>(a.size()), static_cast<uint32_t>(need)});
    }
    std::deque<CEntry>& Entries() { return m_entries; }
    size_t Bytes() const { return m_blocks.size() * kTextBlock + m_entries.size() * sizeof(CEntry); }
    void Clear()
    {
        if (m_pool) {
            m_pool->Give(m_blocks);
        } else {
            for (char* block : m_blocks)
                delete[] block;
            m_blocks.clear();
        }
        m_large.clear();
        m_entries.clear();
        m_fill = 0;
    }

private:
    CBlockPool* m_pool = nullptr;
    std::vector<char*> m_blocks;
    std::vector<std::unique_ptr<char[]>> m_large;
    std::deque<CEntry> m_entries;
    size_t m_fill = 0;
};


bool IsDirectory(const std::string& path);
std::string DumpPath(const std::string& folder, int32_t number);
// True when one of the files lies in the folder or below it. Dumping images
// there would overwrite the very files this read scans.
bool AnyFileInside(const std::vector<std::string>& files, const std::string& folder);
using FileId = std::pair<dev_t, ino_t>;
std::set<FileId> FileIds(const std::vector<std::string>& files);
// Each read writes its dump files again under the same numbers, so an earlier
// one is replaced (by rename, never through a link); but a name that is
// another link to one of this read's files is left alone.
void WriteDumpFile(const std::string& path, const CTimImage& image, const std::set<FileId>& inputs);

// What one run of the file produced, in offset order.
struct CChunkOut {
    CImageRecords records;  // compact while the run waits to be passed on
    // For a sink that takes text: each image's text on either side of its number.
    CTextStore text;
    bool dumped = false;     // the records hold their pixel data for the dump folder
    int32_t errorCause = 0;  // a read error (or the file's early end) cut the run here
    int errorOs = 0;
    bool aborted = false;
    std::exception_ptr failure;  // anything else that went wrong on the worker
    size_t bytes = 0;            // what the records and text hold, about
    size_t reported = 0;         // what the run told the pool it made
    bool done = false;

    void Reset()
    {
        records.clear();
        text.Clear();
        dumped = false;
        errorCause = 0;
        errorOs = 0;
        aborted = false;
        failure = nullptr;
        bytes = 0;
        reported = 0;
        done = false;
    }
};

// What every run of one file shares.
struct CFileJob {
    const CChunkSource* source = nullptr;
    CReadResult* result = nullptr;
    uint64_t chunkCount = 0;
    const CScanOptions* options = nullptr;
    bool dump = false;
    const CManualResetEvent* abort = nullptr;
    const std::atomic<bool>* stop = nullptr;
    const IScanSink* textSink = nullptr;  // the sink makes text of the records on the workers
    // Counts what run k made since it last told, and waits while the runs not
    // yet passed on hold too much, unless run k is the one passed on next (or
    // the scan stops); null when the runs are made one by one in order.
    std::function<void(uint64_t, size_t)> made;
};

// Searches one run of a file at a time: reads it into its own buffer,
// tests each candidate where it lies and makes the records.
class CChunkWorker {
public:
    void Run(const CFileJob& job, uint64_t index, CChunkOut& out);

private:
    // A candidate that could not be settled while its step was read: its
    // header or its blocks run on past the piece.
    struct CDeferred {
        size_t piece;
        size_t at;
    };

    bool Stopping() const { return m_job->abort->IsSet() || m_job->stop->load(std::memory_order_relaxed); }
    void Search(size_t piece, size_t own);
    void Settle(const CDeferred& d);
    size_t Gather(const CDeferred& d, size_t need, const uint8_t*& data);
    void Make(const uint8_t* tim, const CTimLayout& layout, uint64_t fileOffset);
    void Made(size_t bytes)
    {
        m_made += bytes;
        if (m_made >= kReportBytes && m_job->made)
            Report();
    }
    void Report()
    {
        m_out->reported += m_made;
        const size_t bytes = m_made;
        m_made = 0;
        m_job->made(m_index, bytes);
    }

    const CFileJob* m_job = nullptr;
    CChunkOut* m_out = nullptr;
    std::unique_ptr<uint8_t[]> m_buffer;
    size_t m_capacity = 0;
    std::vector<CStreamPiece> m_pieces;
    std::vector<CDeferred> m_deferred;
    std::vector<uint8_t> m_scratch;
    CTimImage m_work;  // records made only to become text
    std::string m_before, m_after;
    bool m_dumpNow = false;
    bool m_stopped = false;
    uint64_t m_index = 0;
    size_t m_made = 0;  // bytes of records and text made since the run last told the pool
    bool m_fileFollows = false;  // a candidate that runs past the run may be read from the file
};


}  // namespace quarn::scan
