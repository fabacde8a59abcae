// The record of the first registration that undoing it reads: the default
// the user had and the files of ours another install had put there before.
#pragma once

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QStringList>

#include <memory>

namespace quarn::assoc {

// The record's group in the program's settings store.
std::unique_ptr<QSettings> RecordStore();
// Files of ours whose earlier content (another install's) the record keeps.
QStringList OwnFiles();
// The record's key of such a file's earlier content.
QString SavedKey(const QString& relative);

// Our edit of mimeapps.list as the record keeps it: at byte `at`, `removed`
// became `added`. The record holds this and a digest of the list as written,
// never the list itself, which can be of any size.
struct CListEdit {
    qint64 at = 0;
    QByteArray removed;
    QByteArray added;
};
// Edits larger than this are not kept; undo then changes only our keys.
constexpr qsizetype kMaxListEditBytes = 64 * 1024;

CListEdit EditBetween(const QByteArray& before, const QByteArray& after);
// The text before the edit, from the text after it; false when now does not
// hold the added bytes where the edit put them.
bool UndoEdit(const QByteArray& now, const CListEdit& edit, QByteArray& before);
QByteArray Digest(const QByteArray& bytes);

// Records of earlier versions kept the whole list before and after; they
// become an edit and a digest.
void UpgradeRecord(QSettings& record);

}  // namespace quarn::assoc
