/*
 * Finds the user's data and configuration folders and the desktop names from the environment, and
 * reads and writes small files below them. Folder paths travel as plain bytes in std::string, and
 * the helpers that touch files take QString, with Q, S, Bytes and Text converting between the two.
 * WriteOwnFile first passes PrepareOwnFile's checks and then replaces the file by a rename, while
 * WriteWhole goes through QSaveFile without those checks. The writers report failure as false with
 * a message in error.
 */
#include "shell/XdgFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/File.h"
#include "platform/Utf8.h"

namespace quarn {
namespace {

// Paths stay the bytes the environment holds: a name that is not UTF-8 is
// neither "repaired" into another folder's name nor lost.
std::string CleanPath(const std::string& path)
{
    // Normalising drops dots and doubled slashes but keeps one at the end, which the loop removes:
    // /home/u/./data/ becomes /home/u/data. The size test keeps the root folder as a single slash.
    std::string clean = std::filesystem::path(path).lexically_normal().string();
    while (clean.size() > 1 && clean.back() == '/')
        clean.pop_back();
    return clean;
}

std::string HomeFolder(const char* variable, const char* fallback)
{
    // The base-directory rules: a relative value is invalid and ignored.
    const char* value = std::getenv(variable);
    // An empty value fails this test too, since its first character is the terminator.
    if (value && value[0] == '/')
        return CleanPath(value);
    const char* home = std::getenv("HOME");
    // Without an absolute HOME the folder comes from the user's password entry.
    if (!home || home[0] != '/') {
        const passwd* user = getpwuid(getuid());
        home = user && user->pw_dir ? user->pw_dir : "";
    }
    return CleanPath(std::string(home) + fallback);
}

}  // namespace

CXdgDirs CXdgDirs::FromEnvironment()
{
    CXdgDirs dirs;
    dirs.dataHome = HomeFolder("XDG_DATA_HOME", "/.local/share");
    dirs.configHome = HomeFolder("XDG_CONFIG_HOME", "/.config");
    if (const char* current = std::getenv("XDG_CURRENT_DESKTOP")) {
        // Each name becomes part of a file name: one with a slash or bytes
        // that are not UTF-8 names no desktop's list.
        for (const QString& name : QString::fromUtf8(current).split(u':', Qt::SkipEmptyParts)) {
            // Lower-cased because the names go into file names: ubuntu:GNOME gives ubuntu and
            // gnome, in that order.
            const std::string lower = name.toLower().toStdString();
            if (assoc::IsUtf8(current) && lower.find('/') == std::string::npos && lower != "." && lower != "..")
                dirs.desktops.push_back(lower);
        }
    }
    return dirs;
}

namespace assoc {

bool IsUtf8(const std::string& text)
{
    for (size_t i = 0; i < text.size();) {
        // Zero means that no well-formed character starts here; otherwise it is the character's
        // length in bytes, so i stays on character starts.
        const size_t n = Utf8CharAt(text, i);
        if (!n)
            return false;
        i += n;
    }
    return true;
}

std::string Shown(const std::string& path)
{
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < path.size();) {
        const auto c = static_cast<unsigned char>(path[i]);
        // Control bytes are valid UTF-8, so they are given length 0 here to send them to the
        // escape below.
        const size_t n = c >= 0x20 && c != 0x7F ? Utf8CharAt(path, i) : 0;
        if (n) {
            out.append(path, i, n);
            i += n;
        } else {
            out += "\\x";
            // The high half of the byte comes first: 0x1B gives the digits 1 and b. Only this one
            // byte is skipped, so reading resumes at the next.
            out += kHex[c >> 4];
            out += kHex[c & 15];
            ++i;
        }
    }
    return out;
}

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }
QByteArray Bytes(const std::string& s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); }
std::string Text(const QByteArray& b) { return std::string(b.constData(), static_cast<size_t>(b.size())); }

bool ReadWhole(const QString& path, QByteArray& bytes, bool& exists)
{
    QFile file(path);
    exists = file.exists();
    // Cleared before the first return, so the caller never sees old content. A missing file counts
    // as success with exists false.
    bytes.clear();
    if (!exists)
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.readAll();
    // readAll() has no failure result of its own; an error halfway shows only in the file's state.
    return file.error() == QFile::NoError;
}

bool PrepareOwnFile(const QString& path, std::string& error)
{
    const QFileInfo info(path);
    // Tested before exists(), which follows links and would report a dangling one as nothing
    // there.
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
    // The name keeps its old content until commit() renames the finished temporary file over it. A
    // short write must therefore not reach commit().
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        error = "cannot write " + S(path) + ": " + S(file.errorString());
        file.cancelWriting();
        return false;
    }
    return true;
}

bool WriteOwnFile(const QString& path, const QByteArray& bytes, std::string& error)
{
    if (!PrepareOwnFile(path, error))
        return false;
    // The writers' own way: the temporary file has the final bits from the
    // start, and one a killed run left behind goes with the next write.
    const FileWriteResult r = WriteFileByRename(S(path), [&](CFile& file) {
        file.Write(bytes.constData(), static_cast<size_t>(bytes.size()));
    });
    // A failure without a system error number is shown as EIO, since strerror(0) would describe a
    // success.
    if (!r)
        error = "cannot write " + S(path) + ": " + std::strerror(r.osError ? r.osError : EIO);
    return r.Ok();
}

bool FileHasLine(const QString& path, const QByteArray& line)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Trimming also takes off the carriage return of a CRLF line. The line asked for is not
    // trimmed, so one with outer spaces never matches.
    for (const QByteArray& l : file.readAll().split('\n'))
        if (l.trimmed() == line)
            return true;
    return false;
}

}  // namespace assoc
}  // namespace quarn
