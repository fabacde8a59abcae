#include "platform/Event.h"

namespace quarn {

void CManualResetEvent::Set()
{
    {
        std::lock_guard lock(m_mutex);
        m_signalled = true;
    }
    m_cv.notify_all();
}

void CManualResetEvent::Reset()
{
    std::lock_guard lock(m_mutex);
    m_signalled = false;
}

bool CManualResetEvent::Wait(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    // A zero timeout is a test: wait_for would still go through the timed
    // wait machinery, which costs tens of microseconds per call.
    if (timeout.count() <= 0)
        return m_signalled;
    return m_cv.wait_for(lock, timeout, [this] { return m_signalled; });
}

void CManualResetEvent::WaitForever()
{
    std::unique_lock lock(m_mutex);
    m_cv.wait(lock, [this] { return m_signalled; });
}

bool CManualResetEvent::IsSet() const
{
    std::lock_guard lock(m_mutex);
    return m_signalled;
}

}  // namespace quarn
