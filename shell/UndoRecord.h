// The record of the first registration that undoing it reads: the default
// the user had and the files of ours another install had put there before.
#pragma once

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

}  // namespace quarn::assoc
