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

#include "reader/ChunkWorker.h"

namespace quarn {
namespace {

using namespace scan;

constexpr unsigned kMaxWorkers = 8;
// The runs handed out but not yet passed on in order stay within this many
// bytes of buffers, whatever the core count.
constexpr size_t kInFlightBytes = 48 * kMiB;
// What the runs handed out may hold of records and text, done or being
// made, before no further run is handed out but the one passed on next: a
// file packed with tiny images makes megabytes of records from each run.
constexpr size_t kPendingBytes = 16 * kMiB;
// Files of fewer runs than this are searched on the calling thread.
constexpr uint64_t kPoolMinChunks = 4;
// How often a wait for the next run looks at the stop.
constexpr auto kAbortPoll = std::chrono::milliseconds(5);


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
    // Idle workers wait for a run on workReady, runs ahead that made too much
    // on turnReady, the thread that passes the runs on on chunkDone. Each is
    // woken only when what it waits for may have come: waking every worker
    // at every run costs more than the search on a machine of many cores.
    std::condition_variable workReady, turnReady, chunkDone;
    uint64_t taken = 0, passed = 0;
    // Bytes the runs handed out and not yet passed on hold or are thought to
    // hold (the most any run of this file has held so far, until done).
    size_t pending = 0, guess = 0;
    // What the runs not yet passed on told they made so far. A run ahead
    // waits while this is over the bound; the one passed on next never does,
    // so the runs ahead keep working for as long as there is room, and a file
    // packed with tiny images is still made on every worker.
    size_t made = 0;
    unsigned holding = 0;  // runs ahead waiting on turnReady
    auto mayTake = [&] {
        return taken < passed + inFlight &&
               (taken == passed || (pending + guess <= kPendingBytes && made <= kPendingBytes));
    };

    while (crew.size() < workers)
        crew.push_back(std::make_unique<CChunkWorker>());
    job.made = [&](uint64_t k, size_t bytes) {
        std::unique_lock lock(mutex);
        made += bytes;
        ++holding;
        while (!turnReady.wait_for(lock, kAbortPoll,
                                   [&] { return stop.load() || passed == k || made <= kPendingBytes; })) {
            if (abort.IsSet())
                break;
        }
        --holding;
    };
    std::vector<std::thread> threads;
    auto body = [&](CChunkWorker& worker) {
        for (;;) {
            uint64_t k;
            size_t reserved;
            bool more;
            {
                std::unique_lock lock(mutex);
                workReady.wait(lock, [&] { return stop.load() || taken >= job.chunkCount || mayTake(); });
                if (stop.load() || taken >= job.chunkCount)
                    return;
                k = taken++;
                reserved = guess;
                pending += reserved;
                more = taken < job.chunkCount && mayTake();
            }
            // The wake goes on from worker to worker while runs are there to take.
            if (more)
                workReady.notify_one();
            CChunkOut& out = slots[static_cast<size_t>(k % inFlight)];
            try {
                worker.Run(job, k, out);
            } catch (...) {
                out.failure = std::current_exception();
            }
            bool next, freed;
            {
                std::lock_guard lock(mutex);
                out.done = true;
                freed = out.bytes < reserved;
                pending = pending - reserved + out.bytes;
                guess = std::max(guess, out.bytes);
                next = k == passed;
            }
            if (next)
                chunkDone.notify_one();
            if (freed)
                workReady.notify_one();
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
            const size_t held = out.bytes, told = out.reported;
            const bool more = deliver(out, k);
            out.Reset();
            bool holders;
            {
                std::lock_guard lock(mutex);
                passed = k + 1;
                pending -= held;
                made -= told;
                holders = holding > 0;
            }
            workReady.notify_one();
            if (holders)
                turnReady.notify_all();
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
    turnReady.notify_all();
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
        const bool moves = sink.TakesRecords();
        // Passes one run's records on in order; false when the file ends there.
        auto deliver = [&](CChunkOut& out, uint64_t index) {
            if (out.failure)
                std::rethrow_exception(out.failure);
            size_t count = 0;
            bool stopped = false;
            for (CTimImage* record : out.records) {
                // The stop is looked at before each image is passed on, so
                // that what was passed on is a prefix of the whole result.
                if (m_abort.IsSet()) {
                    stopped = true;
                    break;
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
                if (moves) {
                    // A grid record keeps no pixel data.
                    record->m_pPixel.reset();
                    record->m_nPixelSize = 0;
                } else {
                    // The sink gets a record of its own, without the pixel
                    // data and with its own thumbnail bytes: the run's arena
                    // goes once the run is passed on.
                    auto handed = std::make_unique<CTimImage>();
                    handed->CopyFrom(*record);
                    // The grid keeps the CLUT for the palette list and the VRAM map.
                    handed->KeepClut(record->m_pClut.get(), record->m_pClut ? record->m_nClutSize : 0);
                    sink.AddImage(m_list, result, std::move(handed));
                }
                ++count;
                if (number < INT32_MAX)
                    ++number;
            }
            if (moves && count > 0)
                sink.AddImages(m_list, result, out.records, count);
            out.records.clear();
            if (stopped) {
                aborted = true;
                return false;
            }
            for (const CTextStore::CEntry& mark : out.text.Entries()) {
                if (m_abort.IsSet()) {
                    aborted = true;
                    return false;
                }
                m_progress.position.store(static_cast<uint64_t>(mark.offset), std::memory_order_relaxed);
                sink.AddText(m_list, result, number, std::string_view(mark.text, mark.split),
                             std::string_view(mark.text + mark.split, mark.size - mark.split));
                if (number < INT32_MAX)
                    ++number;
            }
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
