/*
 * Splits a filter string into pairs of text and patterns and writes each pair in Qt's form:
 * "Text|*.a;*.b||" gives "Text (*.a *.b)".
 */
#include "ui/FileFilter.h"

#include <QString>

namespace quarn {

QStringList NameFiltersFromTable(const char* filter)
{
    const QStringList parts = QString::fromUtf8(filter).split(QLatin1Char('|'));
    QStringList out;
    // A last text with no pattern part after it is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& text = parts[i];
        if (text.isEmpty())
            break;  // "||" ends the list
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString pattern = p.trimmed();
            patterns << (pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern);
        }
        // A pair without patterns is skipped, and the list goes on.
        if (patterns.isEmpty())
            continue;
        out << text + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return out;
}

}  // namespace quarn
