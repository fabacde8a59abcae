#include "document/Reader.h"

#include <system_error>
#include <utility>

#include "platform/Thread.h"

namespace quarn {

CDocReader::CDocReader(CReadResultList& list) : m_list(list) {}

CDocReader::~CDocReader()
{
    SetWake({});
    Stop();
}

void CDocReader::Start(std::vector<CReadItem> items, const CScanOptions& options)
{
    // The previous reader set the idle event on its way out; collect it.
    Join();
    m_idleEvent.Reset();
    m_ended.store(false);
    // The window samples the block from the start: nothing of the last read
    // shows, and the count stays 0 while folders are listed.
    m_progress.SetName(std::string());
    m_progress.length.store(0);
    m_progress.position.store(0);
    m_progress.fileIndex.store(0);
    m_progress.fileCount.store(0);
    auto body = [this, items = std::move(items), options]() {
        LowerCurrentThreadPriority();
        try {
            ScanFiles(items, options);
        } catch (...) {
            // An allocation that failed mid-scan ends the read like an abort;
            // the idle event below must be set whatever happened.
        }
        m_ended.store(true);
        m_idleEvent.Set();
        Wake();
    };
    try {
        m_thread = std::thread(std::move(body));
    } catch (const std::system_error&) {
        // No thread: the read is over before it began.
        m_ended.store(true);
        m_idleEvent.Set();
        Wake();
    }
}

void CDocReader::Join()
{
    if (m_thread.joinable())
        m_thread.join();
}

void CDocReader::Stop()
{
    m_abortEvent.Set();
    // The engine looks at the abort event between candidates, chunks, files
    // and folder entries; the join returns as soon as it has seen it.
    Join();
    m_abortEvent.Reset();
}

bool CDocReader::ScanFiles(const std::vector<CReadItem>& items, const CScanOptions& options)
{
    std::vector<std::string> files;
    files.reserve(items.size());
    for (const CReadItem& item : items) {
        if (m_abortEvent.IsSet())
            return false;
        if (item.folder)
            EnumerateFolder(item.path, item.options, files, nullptr, &m_abortEvent);
        else
            files.push_back(item.path);
    }
    if (m_abortEvent.IsSet())
        return false;
    CScanEngine engine(m_list, m_progress, m_abortEvent);
    return engine.ScanFiles(files, options, *this);
}

void CDocReader::AddImage(CReadResultList& list, CReadResult* result, std::unique_ptr<CTimImage> record)
{
    list.AddImage(result, std::move(record));
    m_imagesAdded.store(true);
    Wake();
}

void CDocReader::AddImages(CReadResultList& list, CReadResult* result, CImageRecords& records, size_t count)
{
    list.AddImages(result, records, count);
    m_imagesAdded.store(true);
    Wake();
}

void CDocReader::PostProgress(int /*code*/)
{
    // Begin and end of a file are sampled from the progress block by the
    // window's timer; a message for each would swamp it on a folder of
    // small files.
}

void CDocReader::SetWake(std::function<void()> wake)
{
    std::lock_guard lock(m_wakeMutex);
    m_wake = std::move(wake);
    m_wakePending.store(false);
}

void CDocReader::Wake()
{
    // One wake in flight is enough: the window reads every flag when it answers.
    if (m_wakePending.exchange(true))
        return;
    std::lock_guard lock(m_wakeMutex);
    if (!m_wake) {
        m_wakePending.store(false);
        return;
    }
    m_wakeCount.fetch_add(1);
    m_wake();
}

CReadNews CDocReader::TakeNews()
{
    // Cleared before the flags are read, so that news from now on wakes again.
    m_wakePending.store(false);
    CReadNews news;
    news.imagesAdded = m_imagesAdded.exchange(false);
    news.ended = m_ended.exchange(false);
    if (news.ended)
        Join();
    return news;
}

}  // namespace quarn
