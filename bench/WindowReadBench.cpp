// The whole window reading the files it is started with, as `quarn FILE...`
// does, ending once the read is over; for timing side by side with
// `quarn-scan FILE...` from outside. Prints on standard error the images
// found, when the reading thread went idle and when the window had shown
// the read's end, in milliseconds from the start; then ends at once, so
// that a timing from outside ends with the read and not with the freeing of
// what the window holds.
// Run: QT_QPA_PLATFORM=offscreen build/bin/window_read_bench FILE...
#include <QApplication>
#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/MainFrame.h"
#include "app/QuarnApp.h"
#include "document/QuarnDoc.h"
#include "image/ReadResult.h"
#include "views/QuarnView.h"

namespace {

// Counts the grid's paints while the read runs.
class CPaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication qt(argc, argv);
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        std::fprintf(stderr, "usage: window_read_bench FILE...\n");
        return 2;
    }
    QElapsedTimer clock;
    clock.start();
    quarn::CQuarnApp app;
    if (!app.InitInstance(args))
        return 1;
    CPaintCounter counter;
    app.MainFrame()->GridView()->viewport()->installEventFilter(&counter);
    // Looked at often enough to tell the thread's end from the window's.
    double idleAt = -1;
    QTimer idle;
    idle.setInterval(1);
    QObject::connect(&idle, &QTimer::timeout, &qt, [&] {
        if (idleAt < 0 && app.Document()->IsIdle())
            idleAt = clock.nsecsElapsed() / 1e6;
    });
    idle.start();
    QObject::connect(app.MainFrame()->GridView(), &quarn::CQuarnView::ReadEnded, &qt, [&] {
        std::fprintf(stderr, "%zu images, reader idle at %.1f ms, read ended in the window at %.1f ms, %d paints\n",
                     app.Document()->m_results.GetImageCount(), idleAt, clock.nsecsElapsed() / 1e6, counter.paints);
        std::fflush(stderr);
        std::_Exit(0);
    });
    return app.Run();
}
