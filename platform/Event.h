// A manual-reset event: stays signalled until Reset, wakes every waiter.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace quarn {

class CManualResetEvent {
public:
    explicit CManualResetEvent(bool signalled) : m_signalled(signalled) {}
    void Set();
    void Reset();
    // Returns true when the event is signalled within the timeout (0: just test).
    bool Wait(std::chrono::milliseconds timeout);
    void WaitForever();
    bool IsSet() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_signalled;
};

}  // namespace quarn
