#include "ui/DesktopOpener.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include "ui/ProcessRunner.h"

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
    CToolRun run;
    run.program = OpenerProgram().isEmpty() ? "xdg-open" : OpenerProgram().toStdString();
    run.args = {path};
    run.keepOutput = false;
    // No opener of ours here (a sandbox, another desktop): let Qt try its way.
    if (QStandardPaths::findExecutable(QString::fromStdString(run.program)).isEmpty())
        return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
    // Nobody's and with no limit: an opener that waits for the application
    // it started must not take it down when Quarn ends first.
    RunToolAsync(nullptr, run, [failed](ToolResult result, const QByteArray&) {
        if (result != ToolResult::Ok && failed)
            failed();
    });
    return true;
}

}  // namespace quarn
