#include "views/DiscPlaceTip.h"

#include <QHelpEvent>
#include <QTextDocument>
#include <QToolTip>

#include "reader/DiscTree.h"
#include "res/Strings.h"

namespace quarn {

QString DiscPlaceTipText(const std::string& path, int64_t offset)
{
    const auto place = FindDiscPlace(path, offset);
    if (!place)
        return QString();
    const int64_t at = place->offset > uint64_t(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(place->offset);
    return QString::fromStdString(place->path + " + " + FormatNumber(at));
}

bool ShowDiscPlaceTip(const QHelpEvent& event, QWidget* widget, const std::string& path, int64_t offset)
{
    const QString text = DiscPlaceTipText(path, offset);
    if (text.isEmpty()) {
        QToolTip::hideText();
        return false;
    }
    // A disc's names are whatever its maker wrote: shown as plain text, never
    // as markup. Text Qt would take for markup is escaped; other text stays
    // plain, which keeps a long path on one line.
    QToolTip::showText(event.globalPos(),
                       Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNoWrap) : text, widget);
    return true;
}

}  // namespace quarn
