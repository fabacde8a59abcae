#include "reader/ScanEngine.h"

#include <sched.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <exception>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "image/ImageRecords.h"
#include "image/TimImage.h"
#include "image/Writers.h"
#include "platform/File.h"
#include "reader/ChunkReader.h"
#include "reader/FileList.h"
#include "reader/IdSearch.h"

namespace quarn {
namespace {

constexpr size_t kMiB = 1024 * 1024;
// A worker reads its run in steps this large and searches each step while
// it is still in the processor's cache.
constexpr size_t kStep = 128 * 1024;
constexpr unsigned kMaxWorkers = 8;
// The runs handed out but not yet passed on in order stay within this many
// bytes of buffers, whatever the core count.
constexpr size_t kInFlightBytes = 48 * kMiB;
// What the runs handed out may hold of records and text, done or being
// made, before no further run is handed out but the one passed on next: a
// file packed with tiny images makes megabytes of records from each run.
constexpr size_t kPendingBytes = 16 * kMiB;
// A run that has made this much waits until it is the one passed on next
// before it makes more, so that runs being made hold little more each.
constexpr size_t kRunBytes = 1 * kMiB;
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

// Files of fewer runs than this are searched on the calling thread.
constexpr uint64_t kPoolMinChunks = 4;
// How often a wait for the next run looks at the stop.
constexpr auto kAbortPoll = std::chrono::milliseconds(5);

bool IsDirectory(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string DumpPath(const std::string& folder, int32_t number)
{
    char name[32];
    std::snprintf(name, sizeof name, "%04d.tim", static_cast<int>(number));
    std::string path = folder;
    if (path.empty() || path.back() != '/')
        path += '/';
    return path + name;
}

// True when one of the files lies in the folder or below it. Dumping images
// there would overwrite the very files this read scans.
bool AnyFileInside(const std::vector<std::string>& files, const std::string& folder)
{
    std::error_code ec;
    const std::filesystem::path root = std::filesystem::weakly_canonical(folder, ec);
    if (ec || root.empty())
        return false;
    for (const std::string& f : files) {
        const std::filesystem::path p = std::filesystem::weakly_canonical(f, ec);
        if (ec)
            continue;
        auto r = root.begin();
        auto q = p.begin();
        for (; r != root.end() && q != p.end() && *r == *q; ++r, ++q) {
        }
        if (r == root.end() || (std::next(r) == root.end() && r->empty()))
            return true;
    }
    return false;
}

using FileId = std::pair<dev_t, ino_t>;

std::set<FileId> FileIds(const std::vector<std::string>& files)
{
    std::set<FileId> ids;
    for (const std::string& f : files) {
        struct stat st {};
        if (::stat(f.c_str(), &st) == 0)
            ids.insert({st.st_dev, st.st_ino});
    }
    return ids;
}

// Each read writes its dump files again under the same numbers, so an earlier
// one is replaced (by rename, never through a link); but a name that is
// another link to one of this read's files is left alone.
void WriteDumpFile(const std::string& path, const CTimImage& image, const std::set<FileId>& inputs)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && inputs.count({st.st_dev, st.st_ino}))
        return;
    WriteTimFile(path, image, WriteMode::Replace);
}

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
    // Waits until run k is the one passed on next (or the scan stops); null
    // when the runs are made one by one in order.
    std::function<void(uint64_t)> waitTurn;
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
        if (m_made > kRunBytes && !m_waited && m_job->waitTurn) {
            m_waited = true;
            m_job->waitTurn(m_index);
        }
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
    size_t m_made = 0;  // bytes of records and text made in this run
    bool m_waited = false;
    bool m_fileFollows = false;  // a candidate that runs past the run may be read from the file
};

// Bytes worth gathering next for a candidate that needed more than `need`.
size_t NextNeed(size_t need, const CTimLayout& layout)
{
    if (layout.size > need)
        return layout.size;
    if (layout.clutSize > 0 && 8 + 12 + size_t{layout.clutSize} + 12 > need)
        return 8 + 12 + size_t{layout.clutSize} + 12;
    return need * 2;
}

void CChunkWorker::Run(const CFileJob& job, uint64_t index, CChunkOut& out)
{
    m_job = &job;
    m_out = &out;
    m_index = index;
    m_made = 0;
    m_waited = false;
    const CChunkSource& source = *job.source;
    const uint64_t length = source.Length();
    uint64_t begin = 0, end = 0, readEnd = 0;
    source.Chunk(index, begin, end, readEnd);
    const size_t need = static_cast<size_t>(readEnd - begin);
    if (need > m_capacity) {
        m_buffer.reset();
        m_buffer.reset(new uint8_t[need]);
        m_capacity = need;
    }
    m_pieces.clear();
    m_deferred.clear();
    m_stopped = false;
    m_fileFollows = false;
    // Once per run: a folder made or removed during a read takes effect at
    // the next run, and an image that is not dumped never needs its pixels.
    m_dumpNow = job.dump && IsDirectory(job.options->dumpFolder);
    out.dumped = m_dumpNow;

    bool whole = false;
    try {
        for (uint64_t pos = begin; pos < readEnd;) {
            if (Stopping()) {
                out.aborted = true;
                return;
            }
            const uint64_t to = source.StepEnd(pos, readEnd, kStep);
            const size_t first = m_pieces.size();
            const size_t got =
                source.Read(pos, to, m_buffer.get() + (pos - begin), static_cast<size_t>(pos - begin), m_pieces);
            for (size_t k = first; k < m_pieces.size() && !m_stopped; ++k) {
                if (m_pieces[k].offset < end)
                    Search(k, static_cast<size_t>(std::min<uint64_t>(m_pieces[k].size, end - m_pieces[k].offset)));
            }
            if (m_stopped) {
                out.aborted = true;
                return;
            }
            if (got < to - pos) {
                // The file is shorter than when it was opened: it was cut
                // while it was read, and this is as far as it goes.
                out.errorCause = CFileException::endOfFile;
                break;
            }
            pos = to;
        }
        whole = out.errorCause == 0;
    } catch (const CFileException& e) {
        out.errorCause = e.Cause() ? e.Cause() : CFileException::generic;
        out.errorOs = e.OsError();
    }
    m_fileFollows = whole && readEnd < length;

    const size_t made = out.records.size() + out.text.Entries().size();
    const size_t madeRecords = out.records.size();
    try {
        for (const CDeferred& d : m_deferred) {
            Settle(d);
            if (m_stopped) {
                out.aborted = true;
                return;
            }
        }
    } catch (const CFileException& e) {
        if (out.errorCause == 0) {
            out.errorCause = e.Cause() ? e.Cause() : CFileException::generic;
            out.errorOs = e.OsError();
        }
    }
    out.bytes = out.text.Bytes() + out.records.HeapBytes();
    // Deferred candidates may lie before records made ahead of them.
    if (out.records.size() + out.text.Entries().size() > made && made > 0) {
        out.records.SortByOffset(madeRecords);
        std::sort(out.text.Entries().begin(), out.text.Entries().end(),
                  [](const auto& a, const auto& b) { return a.offset < b.offset; });
    }
}

void CChunkWorker::Search(size_t piece, size_t own)
{
    const CStreamPiece p = m_pieces[piece];
    const uint8_t* data = m_buffer.get() + p.at;
    // Headers start in the piece's own bytes; the byte after the last of
    // them may still finish a pair.
    const size_t limit = std::min<size_t>(own + 1, p.size);
    ForEachIdPair(data, limit, [&](size_t j) {
        const size_t avail = p.size - j;
        if (avail < 8) {
            m_deferred.push_back({piece, j});
            return true;
        }
        if (data[j + 2] != 0 || data[j + 3] != 0)
            return true;
        CTimLayout layout;
        const TimLayoutResult shape = ParseTimLayout(data + j, avail, layout, m_job->options->clut);
        if (shape == TimLayoutResult::notImage)
            return true;
        // A refusal in memory costs nanoseconds; the stop is looked at
        // before anything that costs more.
        if (Stopping()) {
            m_stopped = true;
            return false;
        }
        if (shape == TimLayoutResult::image)
            Make(data + j, layout, p.offset + j);
        else
            m_deferred.push_back({piece, j});
        return true;
    });
    // A 0x10 in the last byte pairs with the first byte of the next piece.
    if (!m_stopped && own == p.size && p.size > 0 && data[p.size - 1] == 0x10)
        m_deferred.push_back({piece, p.size - 1});
}

size_t CChunkWorker::Gather(const CDeferred& d, size_t need, const uint8_t*& data)
{
    const uint8_t* base = m_buffer.get();
    data = base + m_pieces[d.piece].at + d.at;
    size_t run = m_pieces[d.piece].size - d.at;
    size_t k = d.piece;
    // Pieces that follow one another in the buffer and in the file are one run.
    while (run < need && k + 1 < m_pieces.size() && m_pieces[k + 1].at == m_pieces[k].at + m_pieces[k].size &&
           m_pieces[k + 1].offset == m_pieces[k].offset + m_pieces[k].size) {
        ++k;
        run += m_pieces[k].size;
    }
    if (run >= need || k + 1 >= m_pieces.size())
        return std::min(run, need);
    // Data with gaps between (sectors): copied together, as far as needed.
    m_scratch.resize(need);
    std::memcpy(m_scratch.data(), data, run);
    size_t got = run;
    for (++k; k < m_pieces.size() && got < need; ++k) {
        const size_t take = std::min<size_t>(need - got, m_pieces[k].size);
        std::memcpy(m_scratch.data() + got, base + m_pieces[k].at, take);
        got += take;
    }
    data = m_scratch.data();
    return got;
}

void CChunkWorker::Settle(const CDeferred& d)
{
    const uint64_t fileOffset = m_pieces[d.piece].offset + d.at;
    CTimLayout layout;
    size_t need = 32;
    for (;;) {
        const uint8_t* data = nullptr;
        const size_t got = Gather(d, need, data);
        const TimLayoutResult shape = ParseTimLayout(data, got, layout, m_job->options->clut);
        if (shape == TimLayoutResult::notImage)
            return;
        if (Stopping()) {
            m_stopped = true;
            return;
        }
        if (shape == TimLayoutResult::image) {
            Make(data, layout, fileOffset);
            return;
        }
        if (got < need)
            break;
        need = NextNeed(need, layout);
    }
    // The candidate runs on past the run: read on from the file. A file
    // holds at least as many bytes as its data from here, so an image longer
    // than the rest cannot be whole.
    const uint64_t length = m_job->source->Length();
    if (!m_fileFollows || (layout.size > 0 && layout.size > length - std::min(fileOffset, length)))
        return;
    for (;;) {
        m_scratch.resize(need);
        const size_t got = m_job->source->ReadData(fileOffset, m_scratch.data(), need);
        const TimLayoutResult shape = ParseTimLayout(m_scratch.data(), got, layout, m_job->options->clut);
        if (shape == TimLayoutResult::image)
            Make(m_scratch.data(), layout, fileOffset);
        if (shape != TimLayoutResult::needMore || got < need)
            return;
        need = NextNeed(need, layout);
    }
}

void CChunkWorker::Make(const uint8_t* tim, const CTimLayout& layout, uint64_t fileOffset)
{
    const CScanOptions& options = *m_job->options;
    if (m_job->textSink && !m_dumpNow) {
        // Made, turned into text and freed on this thread.
        m_work.Clear();
        m_work.MakeThumbnailFrom(tim, layout, options.thumbWidth, options.thumbHeight);
        m_work.m_source.result = m_job->result;
        m_work.m_source.offset = static_cast<int64_t>(fileOffset);
        m_work.m_source.number = 0;
        m_before.clear();
        m_after.clear();
        m_job->textSink->MakeText(*m_job->result, m_work, m_before, m_after);
        m_work.Clear();
        m_out->text.Add(static_cast<int64_t>(fileOffset), m_before, m_after);
        Made(m_before.size() + m_after.size() + sizeof(CTextStore::CEntry));
        return;
    }
    auto record = std::make_unique<CTimImage>();
    if (!m_dumpNow) {
        record->MakeThumbnailFrom(tim, layout, options.thumbWidth, options.thumbHeight);
        // The grid keeps the CLUT for the palette list and the VRAM map.
        if (layout.clutSize > 0)
            record->KeepClut(tim + 20, layout.clutSize);
    } else {
        // A dump file needs the pixel and CLUT data.
        CMemoryInput input(tim, layout.size);
        if (!record->ReadFrom(input, options.clut))
            return;
        record->MakeThumbnail(options.thumbWidth, options.thumbHeight);
    }
    record->m_source.result = m_job->result;
    record->m_source.offset = static_cast<int64_t>(fileOffset);
    const size_t bytes = sizeof(CTimImage) + record->m_nBitmapSize + record->m_nPixelSize + record->m_nClutSize;
    m_out->records.push_back(std::move(*record));
    Made(bytes);
}

// Runs the file's runs on worker threads, a bounded number ahead of the one
// passed on next, and passes them on in order on the calling thread. False
// when no worker thread could be started (nothing was searched then).
template <typename Deliver>
bool ScanWithPool(CFileJob& job, CBlockPool& pool, uint64_t chunkBytes, unsigned workers, std::vector<std::unique_ptr<CChunkWorker>>& crew,
                  std::atomic<bool>& stop, const CManualResetEvent& abort, bool& aborted, Deliver&& deliver)
{
    const uint64_t inFlight =
        std::max<uint64_t>(workers, std::min<uint64_t>(2 * workers, kInFlightBytes / chunkBytes));
    std::vector<CChunkOut> slots(static_cast<size_t>(inFlight));
    for (CChunkOut& slot : slots)
        slot.text.SetPool(&pool);
    std::mutex mutex;
    std::condition_variable workReady, chunkDone;
    uint64_t taken = 0, passed = 0;
    // Bytes the runs handed out and not yet passed on hold or are thought to
    // hold (the most any run of this file has held so far, until done).
    size_t pending = 0, guess = 0;

    while (crew.size() < workers)
        crew.push_back(std::make_unique<CChunkWorker>());
    job.waitTurn = [&](uint64_t k) {
        std::unique_lock lock(mutex);
        while (!workReady.wait_for(lock, kAbortPoll, [&] { return stop.load() || passed == k; })) {
            if (abort.IsSet())
                return;
        }
    };
    std::vector<std::thread> threads;
    auto body = [&](CChunkWorker& worker) {
        for (;;) {
            uint64_t k;
            size_t reserved;
            {
                std::unique_lock lock(mutex);
                workReady.wait(lock, [&] {
                    return stop.load() || taken >= job.chunkCount ||
                           (taken < passed + inFlight && (taken == passed || pending + guess <= kPendingBytes));
                });
                if (stop.load() || taken >= job.chunkCount)
                    return;
                k = taken++;
                reserved = guess;
                pending += reserved;
            }
            CChunkOut& out = slots[static_cast<size_t>(k % inFlight)];
            try {
                worker.Run(job, k, out);
            } catch (...) {
                out.failure = std::current_exception();
            }
            {
                std::lock_guard lock(mutex);
                out.done = true;
                pending = pending - reserved + out.bytes;
                guess = std::max(guess, out.bytes);
            }
            // Only the thread that passes the runs on waits for this.
            chunkDone.notify_one();
            workReady.notify_all();
        }
    };
    try {
        for (unsigned w = 0; w < workers; ++w)
            threads.emplace_back(body, std::ref(*crew[w]));
    } catch (const std::system_error&) {
        // Fewer threads than asked for still finish the file.
    }
    if (threads.empty())
        return false;

    std::exception_ptr failure;
    try {
        for (uint64_t k = 0; k < job.chunkCount; ++k) {
            CChunkOut& out = slots[static_cast<size_t>(k % inFlight)];
            bool stopped = false;
            {
                std::unique_lock lock(mutex);
                // A slow drive may take seconds for a run; the stop must not wait for it.
                while (!chunkDone.wait_for(lock, kAbortPoll, [&] { return out.done; })) {
                    if (abort.IsSet()) {
                        stopped = true;
                        break;
                    }
                }
            }
            if (stopped) {
                aborted = true;
                break;
            }
            const size_t held = out.bytes;
            const bool more = deliver(out, k);
            out.Reset();
            {
                std::lock_guard lock(mutex);
                passed = k + 1;
                pending -= held;
            }
            workReady.notify_all();
            if (!more)
                break;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    {
        std::lock_guard lock(mutex);
        stop.store(true);
    }
    workReady.notify_all();
    for (std::thread& t : threads)
        t.join();
    if (failure)
        std::rethrow_exception(failure);
    return true;
}

}  // namespace

int ClampReadMB(int readMB)
{
    return std::clamp(readMB, 1, 5);
}

unsigned DefaultScanWorkers()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    int n = 0;
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
        n = CPU_COUNT(&set);
    if (n <= 0)
        n = static_cast<int>(std::thread::hardware_concurrency());
    return static_cast<unsigned>(std::clamp(n, 1, static_cast<int>(kMaxWorkers)));
}

bool CScanEngine::ScanFiles(const std::vector<std::string>& requested, const CScanOptions& options, IScanSink& sink)
{
    // A cue sheet is read as the track files it names.
    const std::vector<std::string> files = ExpandCueSheets(requested);
    const unsigned workers = std::clamp(m_tuning.workers ? m_tuning.workers : DefaultScanWorkers(), 1u, kMaxWorkers);
    const size_t chunkBase =
        m_tuning.chunkBytes ? m_tuning.chunkBytes : static_cast<size_t>(ClampReadMB(options.readMB)) * kMiB;
    CBlockPool pool;
    // Worker 0 also serves the files searched on this thread.
    std::vector<std::unique_ptr<CChunkWorker>> crew;
    crew.push_back(std::make_unique<CChunkWorker>());
    bool aborted = false;
    // Whether an input lies in the dump folder, and which files the inputs
    // are, are found out at the first image dumped: looking at every input
    // up front would hold a read of many files (and its abort) for seconds
    // while no dump folder exists.
    bool dump = !options.dumpFolder.empty();
    std::optional<std::set<FileId>> inputs;

    m_progress.fileCount.store(static_cast<int32_t>(std::min<size_t>(files.size(), INT32_MAX)));

    for (size_t i = 0; i < files.size() && !aborted; ++i) {
        auto owned = std::make_unique<CReadResult>();
        CReadResult* result = owned.get();
        result->m_strPath = files[i];
        result->m_strDisplayName = DisplayNameOf(files[i]);

        // The source is open, and its length known, before the result is
        // shown, so that the window sees no error code appear for a file
        // that could not be opened.
        CByteSource source;
        int32_t cause = 0;
        if (!source.Open(files[i], options.sectors, &cause)) {
            result->m_nErrorCode = cause;
            m_list.AddResult(std::move(owned));
            continue;
        }
        source.AdviseSequential();
        m_list.AddResult(std::move(owned));
        sink.FileOpened(*result, source.Layout());

        const CChunkSource chunks(source, chunkBase);
        const uint64_t length = chunks.Length();
        m_progress.SetName(result->m_strDisplayName);
        m_progress.length.store(length);
        m_progress.position.store(0);
        m_progress.fileIndex.store(static_cast<int32_t>(std::min<size_t>(i, INT32_MAX)));
        sink.PostProgress(PROGRESS_FILE_BEGIN);

        std::atomic<bool> stop{false};
        CFileJob job;
        job.source = &chunks;
        job.result = result;
        job.chunkCount = chunks.ChunkCount();
        job.options = &options;
        job.dump = dump;
        job.abort = &m_abort;
        job.stop = &stop;
        job.textSink = sink.TakesText(*result) ? &sink : nullptr;

        int32_t number = 1;
        // Passes one run's records on in order; false when the file ends there.
        auto deliver = [&](CChunkOut& out, uint64_t index) {
            if (out.failure)
                std::rethrow_exception(out.failure);
            bool any = false;
            for (CTimImage* record : out.records) {
                // The stop is looked at before each image is passed on, so
                // that what was passed on is a prefix of the whole result.
                if (m_abort.IsSet()) {
                    aborted = true;
                    return false;
                }
                record->m_source.number = number;
                m_progress.position.store(static_cast<uint64_t>(record->m_source.offset), std::memory_order_relaxed);
                if (out.dumped && dump && !inputs) {
                    dump = !AnyFileInside(files, options.dumpFolder);
                    if (dump)
                        inputs = FileIds(files);
                }
                if (out.dumped && dump)
                    WriteDumpFile(DumpPath(options.dumpFolder, number), *record, *inputs);
                // The sink gets a record of its own, without the pixel data
                // and with its own thumbnail bytes: the run's arena goes
                // once the run is passed on.
                auto handed = std::make_unique<CTimImage>();
                handed->CopyFrom(*record);
                // The grid keeps the CLUT for the palette list and the VRAM map.
                handed->KeepClut(record->m_pClut.get(), record->m_pClut ? record->m_nClutSize : 0);
                sink.AddImage(m_list, result, std::move(handed));
                any = true;
                if (number < INT32_MAX)
                    ++number;
            }
            out.records.clear();
            for (const CTextStore::CEntry& mark : out.text.Entries()) {
                if (m_abort.IsSet()) {
                    aborted = true;
                    return false;
                }
                m_progress.position.store(static_cast<uint64_t>(mark.offset), std::memory_order_relaxed);
                sink.AddText(m_list, result, number, std::string_view(mark.text, mark.split),
                             std::string_view(mark.text + mark.split, mark.size - mark.split));
                any = true;
                if (number < INT32_MAX)
                    ++number;
            }
            if (any)
                sink.EndOfBatch(*result);
            if (out.errorCause != 0) {
                // A read error ends this file only; what was found stays,
                // and the result says the file was not read to its end.
                {
                    auto lock = m_list.Lock();
                    result->m_nErrorCode = out.errorCause;
                }
                sink.ReadFailed(*result, out.errorCause);
                return false;
            }
            if (out.aborted || m_abort.IsSet()) {
                aborted = true;
                return false;
            }
            uint64_t begin = 0, end = 0, readEnd = 0;
            chunks.Chunk(index, begin, end, readEnd);
            m_progress.position.store(end, std::memory_order_relaxed);
            return true;
        };

        const bool pooled = workers > 1 && job.chunkCount >= kPoolMinChunks &&
                            ScanWithPool(job, pool, chunkBase, workers, crew, stop, m_abort, aborted, deliver);
        if (!pooled) {
            CChunkOut out;
            out.text.SetPool(&pool);
            for (uint64_t k = 0; k < job.chunkCount; ++k) {
                out.Reset();
                crew[0]->Run(job, k, out);
                if (!deliver(out, k))
                    break;
            }
        }

        source.Close();
        m_progress.position.store(length);
        sink.PostProgress(PROGRESS_FILE_END);
    }
    return !aborted;
}

}  // namespace quarn
