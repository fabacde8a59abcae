// The user's folders of the XDG base-directory rules, and the plain reads and
// writes of the files the association keeps in them.
#pragma once

#include <QByteArray>
#include <QString>

#include <string>
#include <vector>

namespace quarn {

// The base folders of the XDG base-directory rules.
struct CXdgDirs {
    std::string dataHome;               // absolute, e.g. ~/.local/share
    std::string configHome;             // absolute, e.g. ~/.config
    std::vector<std::string> desktops;  // XDG_CURRENT_DESKTOP's names, lower-cased

    // XDG_DATA_HOME, XDG_CONFIG_HOME and XDG_CURRENT_DESKTOP; an unset, empty
    // or relative folder falls back to ~/.local/share or ~/.config. The
    // folders keep the environment's bytes, UTF-8 or not.
    static CXdgDirs FromEnvironment();
};

namespace assoc {

// True when every byte of text belongs to a well-formed UTF-8 character.
bool IsUtf8(const std::string& text);
// A path for a message: bytes that are not UTF-8 and control characters as \xNN.
std::string Shown(const std::string& path);

// Qt holds file names as UTF-8 text: only paths that are UTF-8 pass through
// these unchanged, which is why the association refuses the others first.
QString Q(const std::string& s);
std::string S(const QString& s);
QByteArray Bytes(const std::string& s);
std::string Text(const QByteArray& b);

// The whole file; exists tells whether there was one. False when it could
// not be read.
bool ReadWhole(const QString& path, QByteArray& bytes, bool& exists);
// True for a path we may write a file of our own at: nothing there, or a
// regular file, never a symbolic link, whose folder exists or can be made.
bool PrepareOwnFile(const QString& path, std::string& error);
// The whole file beside its name, then renamed over it.
bool WriteWhole(const QString& path, const QByteArray& bytes, std::string& error);
// A file of ours (the package, the entry, an icon): refused as PrepareOwnFile
// says, else written beside and renamed over the name.
bool WriteOwnFile(const QString& path, const QByteArray& bytes, std::string& error);
// True when one of the file's lines, trimmed, is line.
bool FileHasLine(const QString& path, const QByteArray& line);

}  // namespace assoc
}  // namespace quarn
