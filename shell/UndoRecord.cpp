/*
 * Stores what undoing a registration needs in a group of the program's settings: the keys for
 * saved files, and the change to the list as a position with the bytes removed and added.
 * EditBetween finds that change, and UndoEdit reverses it against the text as it is now.
 * UpgradeRecord runs stored whole texts through EditBetween and Digest to reach the same form.
 */
#include "shell/UndoRecord.h"

#include <QCryptographicHash>

#include <algorithm>

#include "shell/IconFiles.h"

namespace quarn::assoc {
namespace {

constexpr const char* kRecordGroup = "Association";

}  // namespace

// In the program's settings store beside the other settings.
std::unique_ptr<QSettings> RecordStore()
{
    auto store = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Wendle"),
                                             QStringLiteral("Quarn"));
    // The group stays open on the returned store, so the keys callers use are relative to it.
    store->beginGroup(QLatin1String(kRecordGroup));
    return store;
}

QStringList OwnFiles()
{
    QStringList files{QStringLiteral("applications/quarn.desktop"), QStringLiteral("mime/packages/quarn.xml")};
    for (const CIconFile& icon : IconFiles())
        files << icon.relative;
    return files;
}

QString SavedKey(const QString& relative)
{
    QString key = relative;
    // QSettings takes a slash in a key as a subgroup; with bars the path stays one key, as in
    // Saved/mime|packages|quarn.xml.
    key.replace(u'/', u'|');
    return QStringLiteral("Saved/") + key;
}

CListEdit EditBetween(const QByteArray& before, const QByteArray& after)
{
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype head = 0;
    while (head < shorter && before[head] == after[head])
        ++head;
    qsizetype tail = 0;
    // The tail must stop where the head ended, or repeated bytes would count twice: from aa to aaa
    // the head is 2 and the tail 0, so the edit adds one a at 2.
    while (tail < shorter - head && before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    return CListEdit{head, before.mid(head, before.size() - head - tail), after.mid(head, after.size() - head - tail)};
}

bool UndoEdit(const QByteArray& now, const CListEdit& edit, QByteArray& before)
{
    // mid() clips at the end of the text, so a list cut off inside the added bytes compares
    // unequal and is refused.
    if (edit.at < 0 || edit.at > now.size() || now.mid(edit.at, edit.added.size()) != edit.added)
        return false;
    before = now.left(edit.at) + edit.removed + now.mid(edit.at + edit.added.size());
    return true;
}

QByteArray Digest(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

void UpgradeRecord(QSettings& record)
{
    // Written marks the older form; it is removed at the end, so a second call does nothing.
    if (!record.contains(QStringLiteral("Written")))
        return;
    const QByteArray previous = record.value(QStringLiteral("Previous")).toByteArray();
    const QByteArray written = record.value(QStringLiteral("Written")).toByteArray();
    const CListEdit edit = EditBetween(previous, written);
    record.setValue(QStringLiteral("WrittenDigest"), Digest(written));
    record.setValue(QStringLiteral("EditAt"), edit.at);
    record.setValue(QStringLiteral("EditRemoved"), edit.removed);
    record.setValue(QStringLiteral("EditAdded"), edit.added);
    if (edit.removed.size() + edit.added.size() > kMaxListEditBytes)
        record.setValue(QStringLiteral("Exact"), 0);
    record.remove(QStringLiteral("Previous"));
    record.remove(QStringLiteral("Written"));
}

}  // namespace quarn::assoc
