/*
 * Sets a picture as the desktop wallpaper by running the command-line tool that fits the running
 * desktop. ApplyDesktopWallpaper picks the tool from the environment and returns without waiting
 * for the outcome; the steps that follow are chained as callbacks, and the result reaches the
 * caller through done. Desktops with several settings, or with a tool whose exit code proves
 * little, take more than one run. State between runs travels in lambda captures, by value, because
 * the starting function has returned by then.
 */
#include "shell/DesktopWallpaper.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "res/StringIds.h"
#include "res/Strings.h"
#include "ui/ProcessRunner.h"

namespace quarn {
namespace {

using ToolDone = std::function<void(bool ok, const QByteArray& output)>;

// A desktop tool that has not answered within kToolTimeoutMs has failed.
constexpr int kToolTimeoutMs = 15000;

// Reduces a tool's result to a yes or no: whatever is not ToolResult::Ok arrives as false,
// together with the output.
void RunDesktopTool(QObject* context, const QString& program, const QStringList& args, ToolDone done)
{
    CToolRun run;
    run.program = program.toStdString();
    for (const QString& arg : args)
        run.args.push_back(arg.toStdString());
    run.timeoutMs = kToolTimeoutMs;
    RunToolAsync(context, run,
                 [done](ToolResult result, const QByteArray& output) { done(result == ToolResult::Ok, output); });
}

// Sets each of the properties in turn; finish(true) when any was set.
void SetXfceProperties(QObject* context, const QString& file, QStringList properties, bool any,
                       std::function<void(bool)> finish)
{
    // Ends the chain of calls. The tools run one after another, since the next call is made from
    // the previous one's callback with a list one shorter. With two properties of which the first
    // fails and the second is set, any ends as true.
    if (properties.isEmpty()) {
        finish(any);
        return;
    }
    const QString property = properties.takeFirst();
    RunDesktopTool(context, QStringLiteral("xfconf-query"),
                 {QStringLiteral("-c"), QStringLiteral("xfce4-desktop"), QStringLiteral("-p"), property,
                  QStringLiteral("-s"), file},
                 [=](bool ok, const QByteArray&) { SetXfceProperties(context, file, properties, any || ok, finish); });
}

// The property names are not fixed here, so the channel is listed first and the names ending in
// /last-image are then set.
void ApplyXfce(QObject* context, const QString& file, std::function<void(bool)> finish)
{
    RunDesktopTool(context, QStringLiteral("xfconf-query"),
                 {QStringLiteral("-c"), QStringLiteral("xfce4-desktop"), QStringLiteral("-l")},
                 [=](bool ok, const QByteArray& list) {
                     QStringList properties;
                     for (const QByteArray& line : list.split('\n')) {
                         const QString property = QString::fromUtf8(line.trimmed());
                         if (property.endsWith(QStringLiteral("/last-image")))
                             properties << property;
                     }
                     // With nothing to set, the chain would also end in false; checking here
                     // covers a failed listing as well, whose output should not be used.
                     if (!ok || properties.isEmpty())
                         finish(false);
                     else
                         SetXfceProperties(context, file, properties, false, finish);
                 });
}

// gsettings exits 0 on a set even where nothing keeps the value (no dconf: a
// bare X session falls back to memory), so a set counts only once a fresh
// get reads the value back.
void SetAndReadBack(QObject* context, const QString& schema, const QString& key, const QString& value,
                    std::function<void(bool)> finish)
{
    const QString gsettings = QStringLiteral("gsettings");
    RunDesktopTool(context, gsettings, {QStringLiteral("set"), schema, key, value},
                   [=](bool ok, const QByteArray&) {
                       // A failed set ends here, so that a value already in place from earlier is
                       // not read back and taken for success.
                       if (!ok) {
                           finish(false);
                           return;
                       }
                       RunDesktopTool(context, gsettings, {QStringLiteral("get"), schema, key},
                                      [=](bool read, const QByteArray& output) {
                                          const QString quoted = QLatin1Char('\'') + value + QLatin1Char('\'');
                                          finish(read && QString::fromUtf8(output).trimmed() == quoted);
                                      });
                   });
}

}  // namespace

void ApplyDesktopWallpaper(const std::string& path, QObject* context, WallpaperDone done)
{
    const QString file = QString::fromStdString(path);
    // The settings named picture-uri take a URL, in which a space, for instance, is written as
    // %20; the other tools and MATE's picture-filename get the plain path.
    const QString uri = QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded);
    // The variable may name several desktops separated by colons. Upper case makes the comparison
    // independent of spelling, so X-Cinnamon matches. With more than one known name, the order of
    // the branches below decides, not the order in the variable.
    const QStringList desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP").toUpper().split(u':');
    const QString gsettings = QStringLiteral("gsettings");
    const QString set = QStringLiteral("set");
    // Holds copies of the path and the callback for use after this function has returned. The
    // message is empty on success and otherwise names the picture's path.
    auto finish = [path, done](bool ok) {
        done(ok, ok ? std::string() : FormatText(LoadStringText(str::DesktopWallpaperFailed), path));
    };
    // Adapts finish to the tool callback for desktops where a single run decides the outcome; the
    // output is ignored.
    auto one = [finish](bool ok, const QByteArray&) { finish(ok); };
    if (desktops.contains(QStringLiteral("KDE"))) {
        RunDesktopTool(context, QStringLiteral("plasma-apply-wallpaperimage"), {file}, one);
    } else if (desktops.contains(QStringLiteral("XFCE"))) {
        ApplyXfce(context, file, finish);
    } else if (desktops.contains(QStringLiteral("MATE"))) {
        SetAndReadBack(context, QStringLiteral("org.mate.background"), QStringLiteral("picture-filename"), file, finish);
    } else if (desktops.contains(QStringLiteral("X-CINNAMON")) || desktops.contains(QStringLiteral("CINNAMON"))) {
        SetAndReadBack(context, QStringLiteral("org.cinnamon.desktop.background"), QStringLiteral("picture-uri"), uri,
                       finish);
    } else if (desktops.contains(QStringLiteral("LXQT"))) {
        RunDesktopTool(context, QStringLiteral("pcmanfm-qt"), {QStringLiteral("--set-wallpaper"), file}, one);
    } else if (desktops.contains(QStringLiteral("LXDE"))) {
        RunDesktopTool(context, QStringLiteral("pcmanfm"), {QStringLiteral("--set-wallpaper"), file}, one);
    } else {
        // GNOME and the desktops built on its settings; also the guess for
        // a desktop that does not name itself.
        const QString schema = QStringLiteral("org.gnome.desktop.background");
        // The light key decides the outcome. The dark key is written once the light one has been
        // confirmed, and its result is dropped, so a desktop without that key still reports
        // success.
        SetAndReadBack(context, schema, QStringLiteral("picture-uri"), uri, [=](bool ok) {
                         if (!ok) {
                             finish(false);
                             return;
                         }
                         // The dark style has a key of its own since GNOME 42; older ones lack it.
                         RunDesktopTool(context, gsettings, {set, schema, QStringLiteral("picture-uri-dark"), uri},
                                      [finish](bool, const QByteArray&) { finish(true); });
                     });
    }
}

}  // namespace quarn
