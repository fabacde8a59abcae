// The read of a file list: the scan engine on a thread of its own, the
// records it finds appended to the document's list, the abort and idle
// events and the progress block the window samples.
//
// The window is never sent one message per file. The reader keeps what
// happened since the window last looked (images appended, the read ended) and
// wakes the window only when it has nothing of it still to answer, so at most
// one wake is queued however many files are read; the percentage, the file
// name and the count are sampled by the window on its own timer.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "image/ReadResult.h"
#include "platform/Event.h"
#include "reader/FileList.h"
#include "reader/ReadProgress.h"
#include "reader/ScanEngine.h"

namespace quarn {

// What happened since the window last asked.
struct CReadNews {
    bool imagesAdded = false;  // the list has new records
    bool ended = false;        // the read is over and its thread has ended
};

// One thing to read: a file, or a folder enumerated on the reader's thread
// (so that a huge folder neither blocks the window nor ignores the abort).
struct CReadItem {
    std::string path;
    bool folder = false;
    CFolderOptions options;  // for a folder
    bool operator==(const CReadItem&) const = default;
};

class CDocReader : public IScanSink {
public:
    explicit CDocReader(CReadResultList& list);
    // Stops a running read: the thread never outlives its list.
    ~CDocReader() override;
    CDocReader(const CDocReader&) = delete;
    CDocReader& operator=(const CDocReader&) = delete;

    // Starts reading on a new thread; a read that ended before is collected
    // first. The idle event is set when the thread is done, whatever
    // happened; without a thread the read is over at once.
    void Start(std::vector<CReadItem> items, const CScanOptions& options);
    // Sets the abort event and waits for the thread to end, then resets the
    // abort event. Returns at once when no read runs.
    void Stop();
    bool IsIdle() const { return m_idleEvent.IsSet(); }

    // The read itself, on the calling thread: the folders enumerated, then
    // the engine over every file. False when the abort event stopped it.
    bool ScanFiles(const std::vector<CReadItem>& items, const CScanOptions& options);

    // Called on the reader's thread when there is news and the window has no
    // wake still to answer; it must only post to the window's thread, which
    // then calls TakeNews. An empty function takes no wakes.
    void SetWake(std::function<void()> wake);
    // The window's side: what happened since the last call, and the next
    // news wakes the window again. A read found ended is collected here.
    CReadNews TakeNews();
    // Wakes posted so far; each was answered by TakeNews or is still queued.
    uint64_t WakeCount() const { return m_wakeCount.load(); }

    CManualResetEvent& AbortEvent() { return m_abortEvent; }
    CManualResetEvent& IdleEvent() { return m_idleEvent; }
    CReadProgress& Progress() { return m_progress; }
    const CReadProgress& Progress() const { return m_progress; }

    // IScanSink, on the reader's thread: a record appended under the list's
    // lock, and the window woken if it has no wake to answer.
    void AddImage(CReadResultList& list, CReadResult* result, std::unique_ptr<CTimImage> record) override;
    bool TakesRecords() const override { return true; }
    void AddImages(CReadResultList& list, CReadResult* result, CImageRecords& records, size_t count) override;
    void PostProgress(int code) override;

private:

    void Wake();
    void Join();

    CReadResultList& m_list;
    CReadProgress m_progress;
    CManualResetEvent m_abortEvent{false};
    CManualResetEvent m_idleEvent{true};
    std::thread m_thread;

    std::mutex m_wakeMutex;  // held while the wake is called or replaced
    std::function<void()> m_wake;
    std::atomic<bool> m_wakePending{false};
    std::atomic<bool> m_imagesAdded{false};
    std::atomic<bool> m_ended{false};
    std::atomic<uint64_t> m_wakeCount{0};
};

}  // namespace quarn
