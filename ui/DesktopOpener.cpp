#include "ui/DesktopOpener.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace quarn {
namespace {

QString& OpenerProgram()
{
    static QString program;
    return program;
}

}  // namespace

void SetDesktopOpenerProgram(const std::string& program) { OpenerProgram() = QString::fromStdString(program); }

bool OpenWithDesktopApp(const std::string& path, std::function<void()> failed)
{
    const QString file = QString::fromStdString(path);
    if (!QFileInfo(file).isFile())
        return false;
    // QDesktopServices starts the opener detached and only learns whether it
    // started, so a desktop with no application for the file would fail in
    // silence. Running the opener ourselves gives us its exit code.
    const QString program = OpenerProgram().isEmpty() ? QStringLiteral("xdg-open") : OpenerProgram();
    // Not parented and not killed: an opener that waits for the application
    // it started must not take it down when Quarn ends first.
    auto* process = new QProcess;
    process->setProgram(program);
    process->setArguments({file});
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process, [process, failed](int code, QProcess::ExitStatus status) {
        process->deleteLater();
        // Told from the event loop, not from inside the process's own signal.
        if ((status != QProcess::NormalExit || code != 0) && failed)
            QMetaObject::invokeMethod(qApp, failed, Qt::QueuedConnection);
    });
    process->start();
    // Starting takes a fork and an exec, a few milliseconds.
    if (!process->waitForStarted(2000)) {
        process->disconnect();
        process->deleteLater();
        // No opener of ours here (a sandbox, another desktop): let Qt try its way.
        return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
    }
    return true;
}

}  // namespace quarn
