// The whole window reading the files it is started with, as `quarn FILE...`
// does, ending once the read is over; for timing side by side with
// `quarn-scan FILE...` from outside. Prints the images found and the
// milliseconds from the first event to the read's end on standard error.
// Run: QT_QPA_PLATFORM=offscreen build/bin/window_read_bench FILE...
#include <QApplication>
#include <QElapsedTimer>
#include <QObject>

#include <cstdio>
#include <string>
#include <vector>

#include "app/MainFrame.h"
#include "app/QuarnApp.h"
#include "document/QuarnDoc.h"
#include "image/ReadResult.h"
#include "views/QuarnView.h"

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
    QObject::connect(app.MainFrame()->GridView(), &quarn::CQuarnView::ReadEnded, &qt, [&] {
        std::fprintf(stderr, "%zu images, read ended after %.1f ms\n", app.Document()->m_results.GetImageCount(),
                     clock.nsecsElapsed() / 1e6);
        QApplication::quit();
    });
    return app.Run();
}
