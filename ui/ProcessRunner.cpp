/*
 * Runs external programs, either blocking with RunToolAndWait or in the background with
 * RunToolAsync. Both look the program up first, share Prepare for arguments and channels, and
 * judge success by EndedWell. The background run funnels finish, failed start and timeout into a
 * single closure that reports once, through the event loop.
 */
#include "ui/ProcessRunner.h"

#include <memory>

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTimer>

namespace quarn {
namespace {

// Applies to the blocking run, on top of its own time limit.
constexpr int kStartTimeoutMs = 5000;

QString ProgramPath(const CToolRun& run)
{
    return QStandardPaths::findExecutable(QString::fromStdString(run.program));
}

void Prepare(QProcess& process, const CToolRun& run, const QString& path)
{
    QStringList args;
    for (const std::string& arg : run.args)
        args << QString::fromStdString(arg);
    process.setProgram(path);
    process.setArguments(args);
    if (run.mergeErrorOutput)
        process.setProcessChannelMode(QProcess::MergedChannels);
    else
        // Nobody reads what a tool complains about; unread, it could fill the pipe and stall the tool.
        process.setStandardErrorFile(QProcess::nullDevice());
    if (!run.keepOutput)
        process.setStandardOutputFile(QProcess::nullDevice());
}

bool EndedWell(const QProcess& process)
{
    // The exit code means nothing after a crash, so the exit status is tested too.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

}  // namespace

ToolResult RunToolAndWait(const CToolRun& run, std::string* output)
{
    const QString path = ProgramPath(run);
    if (path.isEmpty())
        return ToolResult::Missing;
    QProcess process;
    Prepare(process, run, path);
    process.start();
    if (!process.waitForStarted(kStartTimeoutMs))
        return ToolResult::Failed;
    // -1 makes Qt wait without a limit.
    if (!process.waitForFinished(run.timeoutMs > 0 ? run.timeoutMs : -1)) {
        process.kill();
        process.waitForFinished(1000);
        return ToolResult::Failed;
    }
    // Filled even when the tool exits non-zero, but left untouched when it is missing, does not
    // start or times out.
    if (output)
        *output = process.readAll().toStdString();
    return EndedWell(process) ? ToolResult::Ok : ToolResult::Failed;
}

void RunToolAsync(QObject* context, const CToolRun& run, ToolDone done)
{
    // If the teller is destroyed before the queued call is delivered, Qt drops the call. Without a
    // context the application object takes the part, so it must exist by then.
    QObject* teller = context ? context : QCoreApplication::instance();
    const auto tell = [teller, done](ToolResult result, const QByteArray& output) {
        // From the event loop, never from inside the process's own signals.
        QMetaObject::invokeMethod(teller, [done, result, output] { done(result, output); }, Qt::QueuedConnection);
    };
    const QString path = ProgramPath(run);
    if (path.isEmpty()) {
        tell(ToolResult::Missing, {});
        return;
    }
    // As a child of context the process is destroyed with it; without one, the closure below is
    // what deletes it.
    auto* process = new QProcess(context);
    Prepare(*process, run, path);
    // Shared by the copies of the closure held in the connections, so whichever signal comes first
    // wins and later ones do nothing.
    auto over = std::make_shared<bool>(false);
    auto end = [process, over, tell](ToolResult result) {
        if (*over)
            return;
        *over = true;
        const QByteArray output = result == ToolResult::Ok ? process->readAllStandardOutput() : QByteArray();
        process->disconnect();
        if (process->state() != QProcess::NotRunning)
            process->kill();
        // Deletion is deferred because this runs inside a signal of the process or of its child
        // timer.
        process->deleteLater();
        tell(result, output);
    };
    QObject::connect(process, &QProcess::finished, process, [end, process](int, QProcess::ExitStatus) {
        end(EndedWell(*process) ? ToolResult::Ok : ToolResult::Failed);
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [end](QProcess::ProcessError error) {
        // Other errors are ignored here: a crash is also reported by finished, while a failed
        // start is not.
        if (error == QProcess::FailedToStart)
            end(ToolResult::Failed);
    });
    if (run.timeoutMs > 0) {
        auto* timer = new QTimer(process);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, process, [end] { end(ToolResult::Failed); });
        timer->start(run.timeoutMs);
    }
    // Started after the connections are made, so an early failure is not missed.
    process->start();
}

}  // namespace quarn
