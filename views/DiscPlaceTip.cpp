#include "views/DiscPlaceTip.h"

#include <QHelpEvent>
#include <QTextDocument>
#include <QToolTip>

#include "reader/DiscTree.h"
#include "res/StringIds.h"
#include "res/Strings.h"
#include "res/Texts.h"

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
    return ShowPlainTip(event, widget, DiscPlaceTipText(path, offset));
}

QString CellTipText(const std::string& displayName, int32_t number, const std::string& path, int64_t offset)
{
    QString text = QString::fromStdString(LoadStringText(str::LabelFileName) + displayName + "\n" +
                                          FormatText(res::kCellTipNumber, std::to_string(number)) + "\n" +
                                          LoadStringText(str::LabelPosition) +
                                          FormatText(LoadStringText(str::FormatPosition), {FormatNumber(offset)}));
    const QString place = DiscPlaceTipText(path, offset);
    if (!place.isEmpty())
        text += QLatin1Char('\n') + place;
    return text;
}

bool ShowPlainTip(const QHelpEvent& event, QWidget* widget, const QString& text)
{
    if (text.isEmpty()) {
        QToolTip::hideText();
        return false;
    }
    // Names are whatever a disc's or a file's maker wrote: shown as plain
    // text, never as markup. Text with a '<' on any line is escaped (Qt looks
    // for markup on the first line only); other text stays plain, which keeps
    // a long path on one line.
    const bool escape = text.contains(QLatin1Char('<')) || Qt::mightBeRichText(text);
    QToolTip::showText(event.globalPos(), escape ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNoWrap) : text,
                       widget);
    return true;
}

}  // namespace quarn
