#include "shell/XdgFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdlib>

namespace quarn {
namespace {

std::string HomeFolder(const char* variable, const char* fallback)
{
    // The base-directory rules: a relative value is invalid and ignored.
    const char* value = std::getenv(variable);
    if (value && value[0] == '/')
        return QDir::cleanPath(QString::fromLocal8Bit(value)).toStdString();
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
        const passwd* user = getpwuid(getuid());
        home = user && user->pw_dir ? user->pw_dir : "";
    }
    return QDir::cleanPath(QString::fromLocal8Bit(home) + QLatin1String(fallback)).toStdString();
}

}  // namespace

CXdgDirs CXdgDirs::FromEnvironment()
{
    CXdgDirs dirs;
    dirs.dataHome = HomeFolder("XDG_DATA_HOME", "/.local/share");
    dirs.configHome = HomeFolder("XDG_CONFIG_HOME", "/.config");
    if (const char* current = std::getenv("XDG_CURRENT_DESKTOP")) {
        for (const QString& name : QString::fromLocal8Bit(current).split(u':', Qt::SkipEmptyParts))
            dirs.desktops.push_back(name.toLower().toStdString());
    }
    return dirs;
}

namespace assoc {

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }
QByteArray Bytes(const std::string& s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); }
std::string Text(const QByteArray& b) { return std::string(b.constData(), static_cast<size_t>(b.size())); }

bool ReadWhole(const QString& path, QByteArray& bytes, bool& exists)
{
    QFile file(path);
    exists = file.exists();
    bytes.clear();
    if (!exists)
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.readAll();
    return file.error() == QFile::NoError;
}

bool PrepareOwnFile(const QString& path, std::string& error)
{
    const QFileInfo info(path);
    if (info.isSymLink()) {
        error = S(path) + " is a symbolic link";
        return false;
    }
    if (info.exists() && !info.isFile()) {
        error = S(path) + " is not a regular file";
        return false;
    }
    if (!QDir().mkpath(info.absolutePath())) {
        error = "cannot make the folder " + S(info.absolutePath());
        return false;
    }
    return true;
}

bool WriteWhole(const QString& path, const QByteArray& bytes, std::string& error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = "cannot write " + S(path) + ": " + S(file.errorString());
        return false;
    }
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        error = "cannot write " + S(path) + ": " + S(file.errorString());
        file.cancelWriting();
        return false;
    }
    return true;
}

bool WriteOwnFile(const QString& path, const QByteArray& bytes, std::string& error)
{
    return PrepareOwnFile(path, error) && WriteWhole(path, bytes, error);
}

bool FileHasLine(const QString& path, const QByteArray& line)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& l : file.readAll().split('\n'))
        if (l.trimmed() == line)
            return true;
    return false;
}

}  // namespace assoc
}  // namespace quarn
