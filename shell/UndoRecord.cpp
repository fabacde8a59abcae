#include "shell/UndoRecord.h"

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
    key.replace(u'/', u'|');
    return QStringLiteral("Saved/") + key;
}

}  // namespace quarn::assoc
