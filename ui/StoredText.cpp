/*
 * Decodes stored bytes as UTF-8 first and as Shift_JIS second, returning the first result without
 * an error.
 */
#include "ui/StoredText.h"

#include <QStringDecoder>

namespace quarn {

QString StoredTextToQString(const std::string& bytes)
{
    const QByteArrayView view(bytes.data(), static_cast<qsizetype>(bytes.size()));
    // Stateless makes a sequence cut off at the end an error too.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(view);
    if (!utf8.hasError())
        return text;
    QStringDecoder sjis("Shift_JIS", QStringDecoder::Flag::Stateless);
    if (sjis.isValid()) {
        QString decoded = sjis.decode(view);
        if (!sjis.hasError())
            return decoded;
    }
    return text;  // neither: UTF-8 with replacement characters
}

}  // namespace quarn
