// Runs the event loop until a condition holds, for tests of work that ends
// through queued calls.
#pragma once

#include <functional>

#include <QCoreApplication>
#include <QElapsedTimer>

namespace quarn::test {

// True once done() holds; false when ms milliseconds pass first.
inline bool WaitFor(const std::function<bool()>& done, int ms = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

}  // namespace quarn::test
